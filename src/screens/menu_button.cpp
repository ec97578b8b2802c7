/*
 * Runs a set of button slots that answer to both mouse and keys. BeginFrame has to come before the
 * frame's Update calls: it turns key presses into a focused slot, stepping through the order in
 * which the previous frame updated its buttons. Update then settles each slot's state (0 idle, 1
 * lit, 2 pressed), and Render draws from that state.
 */
#include "screens/menu_button.h"

#include <algorithm>
#include <cmath>

#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"

TBUTTON MenuButton;

namespace {

bool ValidSlot(int index) { return index >= 0 && index < TBUTTON::kSlots; }

// The lit button (under the pointer or the keys' focus) is marked by shape as
// well as by colour: a small dark-rimmed white wedge pointing at each end.
void DrawLitMarks(float x, float y, float halfWidth) {
  constexpr float kLength = 8.0f;
  constexpr float kHalfHeight = 7.0f;
  constexpr float kGap = 3.0f;
  for (const float side : {-1.0f, 1.0f}) {
    const float tip = x + side * (halfWidth + kGap);
    const float back = tip + side * kLength;
    for (int pass = 0; pass < 2; ++pass) {
      // The rim first, one pixel larger; then the fill.
      const float grow = pass == 0 ? 1.5f : 0.0f;
      if (pass == 0) {
        SetColor(20, 24, 40);
      } else {
        SetColor(255, 255, 255);
      }
      for (float dy = -kHalfHeight - grow; dy <= kHalfHeight + grow; dy += 1.0f) {
        // Each row shortens linearly away from the middle: the fill reaches 8 pixels at dy 0,
        // exactly to the tip, and nothing at dy 7 or -7.
        const float reach = (kLength + grow) * (1.0f - std::abs(dy) / (kHalfHeight + grow));
        DrawLine(back + side * grow, y + dy, back - side * reach, y + dy);
      }
    }
  }
  SetColor(255, 255, 255);
}

}  // namespace

TBUTTON TBUTTON::Create(const std::string& idleImage, const std::string& hooverImage,
                        const std::string& hooverSound, const std::string& downSound) {
  TBUTTON button;
  button.strImage_Idle = idleImage;
  button.strImage_Hoover = hooverImage;
  button.strSound_Hoover = hooverSound;
  button.strSound_Down = downSound;
  return button;
}

void TBUTTON::BeginFrame(const std::string& context, bool navigate, int firstSlot) {
  // Last frame's update order becomes the list the keys step through, because this frame's buttons
  // are not known yet.
  liLastSlots.swap(liSlotsSeen);
  liSlotsSeen.clear();
  bActivate = false;
  if (MouseX() != iLastMouseX || MouseY() != iLastMouseY) {
    // While the stored x is negative, the new position is only recorded; later movement takes the
    // focus away from the keys.
    if (iLastMouseX >= 0) {
      iFocus = kNoFocus;
      bKeyboard = false;
    }
    iLastMouseX = MouseX();
    iLastMouseY = MouseY();
  }
  if (context != strContext) {
    strContext = context;
    liLastSlots.clear();
    // A new context gets a focus only if the keys were in use. Without a given slot, the first
    // valid Update call claims it.
    iFocus = bKeyboard ? (firstSlot >= 0 ? firstSlot : kFocusFirst) : kNoFocus;
  }
  if (!navigate) {
    iFocus = kNoFocus;
    return;
  }

  const bool shift = KeyDown(vk::LeftShift) || KeyDown(vk::RightShift);
  int step = 0;
  if (KeyHit(vk::Down) != 0) ++step;
  if (KeyHit(vk::Up) != 0) --step;
  if (KeyHit(vk::Tab) != 0) step += shift ? -1 : 1;
  if (step != 0 && !liLastSlots.empty()) {
    bKeyboard = true;
    const auto at = std::find(liLastSlots.begin(), liLastSlots.end(), iFocus);
    const int count = static_cast<int>(liLastSlots.size());
    int position = 0;
    if (at == liLastSlots.end()) {
      // With no listed slot focused, a forward step enters at the first button and a backward step
      // at the last.
      position = step > 0 ? 0 : count - 1;
    } else {
      // Adding count keeps a backward step from going negative: with 3 slots, position 0 and step
      // -1 give (-1 + 3) % 3 = 2.
      position = ((static_cast<int>(at - liLastSlots.begin()) + step) % count + count) % count;
    }
    iFocus = liLastSlots[position];
  }
  if (iFocus != kNoFocus && (KeyHit(vk::Enter) != 0 || KeyHit(vk::Space) != 0)) {
    bKeyboard = true;
    bActivate = true;
  }
}

int TBUTTON::Update(float x, float y, int index) {
  if (!ValidSlot(index)) return 0;
  // The old state is kept so that the hover sound plays on leaving idle, not on every lit frame.
  iLastState[index] = iState[index];
  iState[index] = 0;
  if (std::find(liSlotsSeen.begin(), liSlotsSeen.end(), index) == liSlotsSeen.end())
    liSlotsSeen.push_back(index);
  if (iFocus == kFocusFirst) iFocus = index;
  if (index == iFocus) {
    iState[index] = 1;
    if (iLastState[index] == 0) SoundBank.PlaySoundFX(strSound_Hoover);
    if (bActivate) {
      bActivate = false;
      SoundBank.PlaySoundFX(strSound_Down);
      iState[index] = 2;
      return 2;
    }
  }

  // The idle image's unscaled size is the hit box; without it there is none.
  const TSPRITE* sprite = SpriteBank.GetSprite(strImage_Idle);
  // Without the image the mouse cannot hit the button, but key focus and activation still work.
  if (sprite == nullptr) return iState[index];
  const int halfWidth = ImageWidth(sprite->Image) / 2;
  const int halfHeight = ImageHeight(sprite->Image) / 2;

  const float pointerX = static_cast<float>(MouseX());
  const float pointerY = static_cast<float>(MouseY());
  const bool inside =
      pointerX > x - static_cast<float>(halfWidth) && pointerX < x + static_cast<float>(halfWidth) &&
      pointerY > y - static_cast<float>(halfHeight) && pointerY < y + static_cast<float>(halfHeight);
  if (inside) {
    // The second test avoids repeating the sound when key focus has just lit this slot.
    if (iLastState[index] == 0 && iState[index] == 0) SoundBank.PlaySoundFX(strSound_Hoover);
    iState[index] = 1;
    if (MouseHit(kMouseLeft) != 0) {
      // One click presses one button: later buttons of this frame see none.
      FlushMouse();
      SoundBank.PlaySoundFX(strSound_Down);
      iState[index] = 2;
    }
  }
  return iState[index];
}

int TBUTTON::Render(const std::string& text, float x, float y, int index) {
  if (!ValidSlot(index)) return 0;
  SpriteBank.QDraw(iState[index] == 0 ? strImage_Idle : strImage_Hoover, x, y, 0);

  float scaleX = 1.0f;
  float scaleY = 1.0f;
  GetScale(scaleX, scaleY);
  if (iState[index] != 0) {
    if (const TSPRITE* sprite = SpriteBank.GetSprite(strImage_Idle)) {
      const float halfWidth = scaleX * static_cast<float>(ImageWidth(sprite->Image) / 2);
      // The wedges keep their size at any scale, so only the measured half width is scaled
      // beforehand.
      SetScale(1.0f, 1.0f);
      DrawLitMarks(x, y, halfWidth);
      SetScale(scaleX, scaleY);
    }
  }
  // The label sits 1 pixel lower at scale 1, otherwise four times the scale: 2 pixels at 0.5.
  const float drop = scaleY == 1.0f ? scaleY : scaleY + scaleY * 3.0f;
  DrawText(text, x - static_cast<float>(TextWidth(text) / 2),
           y - static_cast<float>(TextHeight(text) / 2) + drop);
  return 0;
}
