// The display settings the runtime keeps for the frontend: quality level, frame cap, screen sleep.

#include "Engine/Core/Log.h"
#include "Engine/Runtime.h"

namespace Engine {

void Runtime::InitDisplaySettings() {
  if (_Settings.QualityLevelNames.empty()) _Settings.QualityLevelNames.push_back("Default");
  const int count = static_cast<int>(_Settings.QualityLevelNames.size());
  const int level = _Settings.QualityLevel;
  _QualityLevel = level >= 0 && level < count ? level : count - 1;
  _TargetFrameRate = _Settings.TargetFrameRate;
}

void Runtime::SetQualityLevel(int level) {
  const int count = static_cast<int>(_Settings.QualityLevelNames.size());
  if (level < 0 || level >= count) {
    Log::Error("quality level {} refused: the levels are 0..{}", level, count - 1);
    return;
  }
  _QualityLevel = level;
}

}  // namespace Engine
