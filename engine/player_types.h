// The values that cross the preview player's interface: its states, its
// output drivers, the seek flags and the host's screen. Plain values.
#pragma once

enum class TPlayState { psPlay, psPause, psResume, psStep, psStop, psEnd };
enum class TVideoDriver { vdDefault };
enum class TAudioDriver { adDefault };

enum TSeekFlags : int { sfNone = 0, sfAny = 1 };

// What the host gives Open as the place to draw: an opaque value handed back
// with every picture.
using TScreenHandle = void*;
