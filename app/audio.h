// The shell's side of the sound: the one SoundPlayer, started after the level and stopped
// before it goes, fed once per frame with what the scene's updates recorded.
#pragma once

namespace quarn {

// Opens the audio device and loads the sounds; without a device the game runs silent.
void startAudio();
void stopAudio();

// Once per frame, after the update: plays and clears the scene's recorded events, heard
// from the camera.
void playFrameSound();

// M: mutes or unmutes, with a three-second confirmation.
void toggleMute();

// The volumes, percent (0 to 100): of everything, of the events' sounds, of the wind.
// Kept for a player started later.
void setVolumes(int all, int effects, int wind);

// Milliseconds the sound files took to load (0 when silent), for the benchmark.
double audioLoadMilliseconds();

}  // namespace quarn
