/*
 * Lists the media the game ships with and runs the start-up and exit of the application object.
 * OnInit shows the logo in a fade, then walks the three catalogues into SpriteBank and SoundBank,
 * loads the font and creates the objects that need those media. The ids in a catalogue are the
 * names used later to ask the banks for an entry. The first image has to be the logo, since OnInit
 * loads it apart from the rest. An image or sound effect that fails to load stops the start-up, a
 * music loop does not.
 */
#include "game/game.h"

#include "app/settings.h"
#include "files/data_paths.h"
#include "game/game_states.h"
#include "media/sound_bank.h"
#include "media/sprite_bank.h"
#include "screens/game_options.h"
#include "screens/menu_button.h"
#include "screens/play_statistics.h"

TGAME Game;
FontHandle GameFont = 0;
const char* const kGameFontFile = "Media/Fonts/bbl.ttf";

const std::vector<MediaEntry>& ImageCatalogue() {
  // Built on the first call and kept, so the returned reference stays valid for the rest of the
  // run.
  static const std::vector<MediaEntry> images = {
      {"FENWOLDLOGO", "Media/Graphics/GUI/Fenwoldvellix.png"},
      {"PLAYER", "Media/Graphics/Tibbit.png"},
      {"CRATE", "Media/Graphics/Crate.png"},
      {"CRYSTAL", "Media/Graphics/Crystal.png"},
      {"KEY", "Media/Graphics/Key.png"},
      {"STONE", "Media/Graphics/Stone.png"},
      {"BOULDER", "Media/Graphics/Boulder.png"},
      {"LOGO", "Media/Graphics/Logo.png"},
      {"BACKGROUND", "Media/Graphics/Background.png"},
      {"TARGETTILE_RED", "Media/Graphics/TargetTiles/Red.png"},
      {"DOOR", "Media/Graphics/Door.png"},
      {"WALL", "Media/Graphics/Wall.png"},
      {"ICE", "Media/Graphics/Ice.png"},
      {"GRASS", "Media/Graphics/Grass.png"},
      {"PIT", "Media/Graphics/Pit.png"},
      {"PIT_FILLED", "Media/Graphics/PitFilled.png"},
      {"STAR_YELLOW", "Media/Graphics/Star_yellow.png"},
      {"STAR_WHITE", "Media/Graphics/Star_white.png"},
      {"STAR_BROWN", "Media/Graphics/Star_brown.png"},
      {"LEVELCOMPLETED", "Media/Graphics/GUI/LevelCompleted.png"},
      {"CURSOR", "Media/Graphics/GUI/Cursor.png"},
      {"MOVECURSOR", "Media/Graphics/GUI/MoveCursor.png"},
      {"CLOUD1", "Media/Graphics/Clouds/Shiny_0.png"},
      {"CLOUD2", "Media/Graphics/Clouds/Shiny_1.png"},
      {"BUTTON_IDLE", "Media/Graphics/GUI/Button_Idle.png"},
      {"BUTTON_HOOVER", "Media/Graphics/GUI/Button_Hoover.png"},
      {"BACKGROUND_HILLS", "Media/Graphics/Background_Hills.png"},
  };
  return images;
}

// The same id may stand in both catalogues, as BUTTON_HOOVER does, because images and sounds go
// into separate banks.
const std::vector<MediaEntry>& SoundCatalogue() {
  static const std::vector<MediaEntry> sounds = {
      {"BUTTON_HOOVER", "Media/Sounds/Button_Hoover.wav"},
      {"BUTTON_SELECT", "Media/Sounds/Button_Select.wav"},
      {"PICKUP", "Media/Sounds/Pickup.wav"},
      {"CRATEPLOSION", "Media/Sounds/Crateplosion.wav"},
      {"STEP", "Media/Sounds/Step.wav"},
      {"PUSH", "Media/Sounds/Push.wav"},
      {"ICE_SLIDE", "Media/Sounds/Ice_Slide.wav"},
      {"BOULDER_ROLL", "Media/Sounds/Boulder_Roll.wav"},
      {"DOOR_OPEN", "Media/Sounds/Door_Open.wav"},
      {"TARGET_COVERED", "Media/Sounds/Target_Covered.wav"},
      {"UNDO", "Media/Sounds/Undo.wav"},
      {"LEVEL_COMPLETED", "Media/Sounds/Level_Completed.wav"},
      {"DEAD_END", "Media/Sounds/Dead_End.wav"},
  };
  return sounds;
}

const std::vector<MediaEntry>& MusicCatalogue() {
  static const std::vector<MediaEntry> music = {
      {"MUSIC_GLENROW", "Media/Music/Glenrow.ogg"},
      {"MUSIC_FROSTHOLLOW", "Media/Music/Frost_Hollow.ogg"},
      {"MUSIC_TUMBLEDOWN", "Media/Music/Tumbledown_Ridge.ogg"},
  };
  return music;
}

namespace {

// One frame of the logo fade: the logo under a white veil of the given alpha.
void DrawLogoFrame(float veil) {
  const int width = GraphicsWidth();
  const int height = GraphicsHeight();
  Cls();
  SpriteBank.QDraw("FENWOLDLOGO", static_cast<float>(width / 2), static_cast<float>(height / 2), 0);
  // The veil lies over the logo: alpha 1 hides it, alpha 0 leaves it fully visible.
  SetAlpha(veil);
  DrawRect(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
  // Back to opaque, or the next frame's logo would be drawn with the veil's alpha.
  SetAlpha(1.0f);
  Flip(kFlipPaced);
  // The system asked the program to end during the logo: nothing is loaded
  // or changed yet, so it ends at once.
  if (QuitSignalled()) throw ProgramExit{0};
}

}  // namespace

int TGAME::OnInit() {
  SetBlend(BlendMode::Alpha);
  SeedRnd(Millisecs());
  SetAutoMidHandle(true);
  // ProgramMain has put the game's globals to their start values before this, so the options read
  // here are not overwritten by them.
  LoadGameOptions(strSettingsFile);
  ShowPointer(false);

  // A file that does not load (missing, a folder, a FIFO, not a picture or
  // sound, a picture too large) ends the start-up, named in the notice.
  auto failed = [this](const std::string& file) {
    strInitFailure = file;
    // Each failed load below hands this 0 on as OnInit's result; the 1 at the end means the
    // start-up went through.
    return 0;
  };
  // The logo is loaded alone, so that its fade can run before the rest is loaded.
  const auto& images = ImageCatalogue();
  if (SpriteBank.LoadSprite(images[0].id, ShippedFile(images[0].file), kImageDefaultFlags) == 0)
    return failed(ShippedFile(images[0].file));

  SetClearColor(255, 255, 255);
  Cls();
  Flip(kFlipPaced);

  // Both fades take 101 steps of 0.01, so the second ends at about the alpha the first began with
  // and the logo is hidden again.
  float veil = 1.0f;
  for (int step = 0; step <= 100; ++step) {
    veil -= 0.01f;
    DrawLogoFrame(veil);
  }
  Delay(1000);
  for (int step = 0; step <= 100; ++step) {
    veil += 0.01f;
    DrawLogoFrame(veil);
  }
  Delay(100);

  // From 1, as entry 0, the logo, is in the bank already.
  for (std::size_t i = 1; i < images.size(); ++i) {
    if (SpriteBank.LoadSprite(images[i].id, ShippedFile(images[i].file), kImageDefaultFlags) == 0)
      return failed(ShippedFile(images[i].file));
  }
  for (const auto& sound : SoundCatalogue()) {
    if (SoundBank.LoadSoundFX(sound.id, ShippedFile(sound.file), 0) == 0)
      return failed(ShippedFile(sound.file));
  }
  // Music is streamed while it plays; a missing loop only leaves its pack quiet.
  for (const auto& music : MusicCatalogue())
    SoundBank.LoadSoundFX(music.id, ShippedFile(music.file), kSoundLoop | kSoundStream);

  GameFont = LoadFont(ShippedFile(kGameFontFile), 26, true);
  SetFont(GameFont);

  // After the loops above, because the menu button asks for BUTTON_IDLE, BUTTON_HOOVER and
  // BUTTON_SELECT by their ids.
  CreateStarDustEmitter();
  CreateMenuButton();

  // Drops clicks made during the logo and the loading, which would otherwise reach the first
  // screen.
  FlushMouse();
  return 1;
}

void TGAME::BeginButtonFrame(const ButtonFrame& frame) {
  MenuButton.BeginFrame(frame.context, frame.navigate, frame.firstSlot);
}

int TGAME::OnExit() {
  // A game closed in the middle of a level keeps the figures of that run.
  StorePlayStatistics();
  return 0;
}
