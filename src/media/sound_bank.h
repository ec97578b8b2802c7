// Every sound effect by string identifier, the effects and music switches,
// the eight effect channels and the music channel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

class TSOUNDFX {
 public:
  virtual ~TSOUNDFX() = default;
  virtual int Load(const std::string& id, const std::string& url, int flags);

  SoundHandle Sound = 0;
  std::string ID;
  std::string Url;
  int loop_flag = 0;
};

class TSOUNDBANK {
 public:
  TSOUNDBANK() = default;
  TSOUNDBANK(TSOUNDBANK&&) = default;
  TSOUNDBANK& operator=(TSOUNDBANK&&) = default;
  virtual ~TSOUNDBANK() = default;
  static std::unique_ptr<TSOUNDBANK> Create();
  virtual int Clear();
  virtual int ReloadAll();
  virtual TSOUNDFX* GetSound(const std::string& id);
  virtual int PlaySoundFX(const std::string& id);
  virtual int PlayMusic(const std::string& id);
  virtual int ResumeMusic();
  virtual int PauseMusic();
  virtual int SetMusic(int on);
  virtual int LoadSoundFX(const std::string& id, const std::string& url, int flags);

  // Loudness in steps of a tenth, 0 silent to kVolumeSteps as recorded; heard
  // at once, also by what is playing. An effect at volume 0 is not started.
  void SetSoundVolume(int steps);
  void SetMusicVolume(int steps);
  // Makes this sound the music unless it already is; "" stops the music.
  void ChangeMusic(const std::string& id);

  std::vector<std::unique_ptr<TSOUNDFX>> SoundList;
  int iSoundsOn = 0;
  int iMusicOn = 0;
  ChannelHandle Chnl_Music = 0;
  int iSoundVolume = 8;
  int iMusicVolume = 8;
  std::string strMusicID;  // the music cued last, "" none
};

inline constexpr int kVolumeSteps = 10;
inline constexpr int kDefaultVolume = 8;

extern int iFXChannelCount;
// The effect channels; taken from the audio output once it is open.
extern std::vector<ChannelHandle> Chnl_FX;

// The one bank; program start replaces it with TSOUNDBANK::Create().
extern TSOUNDBANK SoundBank;
