// One function of each fixture room, and a template that rooms instantiate
// for themselves, as templates of the standard library are.
#pragma once

namespace fixture {

void PlatformWork();
void NotifyWork();
void CodecWork();
void ProgressWork();
void EngineWork();
void InterfaceWork();
void ToolWork();

// Defined, and instantiated, where a room has it.
template <int N>
int Twice();

}  // namespace fixture
