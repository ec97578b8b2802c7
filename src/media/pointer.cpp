#include "media/pointer.h"

std::string strCursorID = "CURSOR";
int iCursorRotation = 0;
