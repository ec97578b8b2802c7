// The game's application object: start-up with the maker's logo and every
// image, sound and the font of the media catalogue.
#pragma once

#include <string>
#include <vector>

#include "app/app.h"
#include "platform/platform.h"

class TGAME : public TAPP {
 public:
  int OnInit() override;
  int OnExit() override;
  // The screens' shared menu button starts its frame here.
  void BeginButtonFrame(const ButtonFrame& frame) override;
};

extern TGAME Game;
// The one text font, 26 pixels, smoothed.
extern FontHandle GameFont;

// One entry of the media catalogue, in load order.
struct MediaEntry {
  const char* id;
  const char* file;
};
// The 25 images (the maker's logo first) and the sound effects.
const std::vector<MediaEntry>& ImageCatalogue();
const std::vector<MediaEntry>& SoundCatalogue();
// The music loops, one per shipped pack (streamed; a missing one is not fatal).
const std::vector<MediaEntry>& MusicCatalogue();
extern const char* const kGameFontFile;
