/*
 * Keeps loaded sounds in a list searched by ID, plays effects on a shared pool of channels and
 * gives music a channel of its own. Create fills the global pool rather than the bank it returns,
 * and PlaySoundFX plays nothing while that pool is empty. The on switches and the volumes are kept
 * apart, so turning music off and on again leaves its loudness as it was.
 */
#include "media/sound_bank.h"

#include <algorithm>

TSOUNDBANK SoundBank;
int iFXChannelCount = 8;
std::vector<ChannelHandle> Chnl_FX;

int TSOUNDFX::Load(const std::string& id, const std::string& url, int flags) {
  ID = id;
  Url = url;
  loop_flag = flags;
  Sound = LoadSound(url, flags);
  if (Sound == 0) {
    DebugLog("Failed to load sound from: " + url);
    return 0;
  }
  return 1;
}

std::unique_ptr<TSOUNDBANK> TSOUNDBANK::Create() {
  auto bank = std::make_unique<TSOUNDBANK>();
  // The backend's channels are numbered slots that play on whichever audio
  // output is finally opened, so they can be reserved before it is chosen.
  Chnl_FX.clear();
  for (int i = 0; i < iFXChannelCount; ++i) Chnl_FX.push_back(AllocChannel());
  return bank;
}

int TSOUNDBANK::Clear() {
  SoundList.clear();
  return 0;
}

// One failure makes the result 0, but the remaining sounds are still tried and the failed one
// keeps its entry, its ID and its Url.
int TSOUNDBANK::ReloadAll() {
  int all = 1;
  for (auto& sound : SoundList) {
    const std::string id = sound->ID;
    const std::string url = sound->Url;
    if (sound->Load(id, url, sound->loop_flag) == 0) all = 0;
  }
  return all;
}

TSOUNDFX* TSOUNDBANK::GetSound(const std::string& id) {
  for (auto& sound : SoundList) {
    if (sound->ID == id) return sound.get();
  }
  DebugLog("Couldnt find requierd ID from SoundList: " + id);
  return nullptr;
}

namespace {

// Clamps before dividing: 8 steps give 0.8, and 12 steps count as 10 and give 1.0.
float VolumeOf(int steps) {
  return static_cast<float>(std::clamp(steps, 0, kVolumeSteps)) / static_cast<float>(kVolumeSteps);
}

}  // namespace

// Uses the first idle channel. When every channel is busy the effect is dropped rather than
// cutting another one off, and the result is 0 either way.
int TSOUNDBANK::PlaySoundFX(const std::string& id) {
  if (iSoundsOn == 0 || iSoundVolume <= 0) return 0;
  for (int i = 0; i < iFXChannelCount && i < static_cast<int>(Chnl_FX.size()); ++i) {
    if (ChannelPlaying(Chnl_FX[i])) continue;
    if (TSOUNDFX* sound = GetSound(id)) PlaySound(sound->Sound, Chnl_FX[i]);
    // An unknown ID ends the search here too, so it is logged once and not once per idle channel.
    return 0;
  }
  return 0;
}

int TSOUNDBANK::PlayMusic(const std::string& id) {
  TSOUNDFX* sound = GetSound(id);
  if (sound == nullptr) return 0;
  Chnl_Music = CueSound(sound->Sound, Chnl_Music);
  strMusicID = id;
  // The volume is set before the channel is resumed. With music off the sound stays cued, and
  // SetMusic(1) can start it later through ResumeMusic.
  SetChannelVolume(Chnl_Music, VolumeOf(iMusicVolume));
  if (iMusicOn != 0) ResumeChannel(Chnl_Music);
  return 0;
}

void TSOUNDBANK::SetSoundVolume(int steps) {
  iSoundVolume = std::clamp(steps, 0, kVolumeSteps);
  for (const ChannelHandle channel : Chnl_FX) SetChannelVolume(channel, VolumeOf(iSoundVolume));
}

void TSOUNDBANK::SetMusicVolume(int steps) {
  iMusicVolume = std::clamp(steps, 0, kVolumeSteps);
  if (Chnl_Music != 0) SetChannelVolume(Chnl_Music, VolumeOf(iMusicVolume));
}

void TSOUNDBANK::ChangeMusic(const std::string& id) {
  if (id == strMusicID) return;
  if (id.empty()) {
    if (Chnl_Music != 0) StopChannel(Chnl_Music);
    // Forgetting the ID lets the same music be started again; otherwise the first test would take
    // it for already current.
    strMusicID.clear();
    return;
  }
  // Taken even when the ID is not in the bank, so a missing music is looked for once.
  strMusicID = id;
  PlayMusic(id);
}

int TSOUNDBANK::ResumeMusic() {
  if (iMusicOn != 0 && Chnl_Music != 0) ResumeChannel(Chnl_Music);
  return 0;
}

int TSOUNDBANK::PauseMusic() {
  if (Chnl_Music != 0) PauseChannel(Chnl_Music);
  return 0;
}

int TSOUNDBANK::SetMusic(int on) {
  if (on != 0) {
    iMusicOn = 1;
    ResumeMusic();
  } else {
    iMusicOn = 0;
    PauseMusic();
  }
  return 0;
}

// A sound joins the list only once it has loaded. A repeated ID is not refused, and GetSound then
// finds the earlier entry.
int TSOUNDBANK::LoadSoundFX(const std::string& id, const std::string& url, int flags) {
  auto sound = std::make_unique<TSOUNDFX>();
  if (sound->Load(id, url, flags) == 0) return 0;
  SoundList.push_back(std::move(sound));
  return 1;
}
