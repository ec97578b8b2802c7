#include "screens/menu_button.h"

#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "platform/platform.h"

TBUTTON MenuButton;

namespace {

bool ValidSlot(int index) { return index >= 0 && index < TBUTTON::kSlots; }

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

int TBUTTON::Update(float x, float y, int index) {
  if (!ValidSlot(index)) return 0;
  iLastState[index] = iState[index];
  iState[index] = 0;

  // The idle image's unscaled size is the hit box; without it there is none.
  const TSPRITE* sprite = SpriteBank.GetSprite(strImage_Idle);
  if (sprite == nullptr) return 0;
  const int halfWidth = ImageWidth(sprite->Image) / 2;
  const int halfHeight = ImageHeight(sprite->Image) / 2;

  const float pointerX = static_cast<float>(MouseX());
  const float pointerY = static_cast<float>(MouseY());
  const bool inside =
      pointerX > x - static_cast<float>(halfWidth) && pointerX < x + static_cast<float>(halfWidth) &&
      pointerY > y - static_cast<float>(halfHeight) && pointerY < y + static_cast<float>(halfHeight);
  if (inside) {
    iState[index] = 1;
    if (iLastState[index] == 0) SoundBank.PlaySoundFX(strSound_Hoover);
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
  const float drop = scaleY == 1.0f ? scaleY : scaleY + scaleY * 3.0f;
  DrawText(text, x - static_cast<float>(TextWidth(text) / 2),
           y - static_cast<float>(TextHeight(text) / 2) + drop);
  return 0;
}
