/*
 * Draws the cursor sprite at the mouse without the camera offset, then zeroes the rotation so that
 * later drawing stays upright.
 */
#include "media/pointer.h"

#include "media/sprite_bank.h"
#include "platform/platform.h"

PointerGlobals gPointer;

void ResetPointer() { gPointer = PointerGlobals{}; }

void DrawPointer(int quarterTurns) {
  SetRotation(static_cast<float>(quarterTurns * 90));
  SpriteBank.QDraw(strCursorID, static_cast<float>(MouseX()), static_cast<float>(MouseY()), 0);
  SetRotation(0.0f);
}
