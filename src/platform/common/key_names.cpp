/*
 * Translates between key codes and their names in both directions. Letters, digits and the
 * function keys are worked out by rule, and the remaining names come from one table that both
 * functions search from the start. A name written by KeyName reads back as the same code as long
 * as codes and names in the table stay unique.
 */
#include "platform/common/key_names.h"

namespace {

struct NamedKey {
  int key;
  const char* name;
};

// Keys with names of their own; letters, digits and F1-F12 follow a rule.
constexpr NamedKey kNamedKeys[] = {
    {8, "Backspace"},    {9, "Tab"},          {13, "Return"},      {19, "Pause"},       {20, "CapsLock"},
    {27, "Escape"},      {32, "Space"},       {33, "PageUp"},      {34, "PageDown"},    {35, "End"},
    {36, "Home"},        {37, "Left"},        {38, "Up"},          {39, "Right"},       {40, "Down"},
    {44, "PrintScreen"}, {45, "Insert"},      {46, "Delete"},      {91, "Left GUI"},    {92, "Right GUI"},
    {93, "Application"}, {96, "Keypad 0"},    {97, "Keypad 1"},    {98, "Keypad 2"},    {99, "Keypad 3"},
    {100, "Keypad 4"},   {101, "Keypad 5"},   {102, "Keypad 6"},   {103, "Keypad 7"},   {104, "Keypad 8"},
    {105, "Keypad 9"},   {106, "Keypad *"},   {107, "Keypad +"},   {109, "Keypad -"},   {110, "Keypad ."},
    {111, "Keypad /"},   {144, "Numlock"},    {145, "ScrollLock"}, {160, "Left Shift"}, {161, "Right Shift"},
    {162, "Left Ctrl"},  {163, "Right Ctrl"}, {164, "Left Alt"},   {165, "Right Alt"},  {186, ";"},
    {187, "="},          {188, ","},          {189, "-"},          {190, "."},          {191, "/"},
    {192, "`"},          {219, "["},          {220, "\\"},         {221, "]"},          {222, "'"},
};

constexpr int kF1 = 112;
constexpr int kF12 = 123;

}  // namespace

// Letter and digit codes equal their ASCII characters. Function keys count from kF1, so 116 gives
// 116 - 112 + 1, "F5".
std::string KeyName(int key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return std::string(1, static_cast<char>(key));
  if (key >= kF1 && key <= kF12) return "F" + std::to_string(key - kF1 + 1);
  for (const auto& named : kNamedKeys)
    if (named.key == key) return named.name;
  return "";
}

int KeyFromName(const std::string& name) {
  if (name.empty()) return 0;
  // Other single characters fall through to the table, so ";" gives 186, while a lowercase "a"
  // matches nothing and gives 0.
  if (name.size() == 1) {
    const char c = name[0];
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
  }
  for (const auto& named : kNamedKeys)
    if (name == named.name) return named.key;
  // Compares with the names KeyName builds, so both directions share one spelling; "F13" lies past
  // the range and gives 0.
  for (int key = kF1; key <= kF12; ++key)
    if (name == KeyName(key)) return key;
  return 0;
}
