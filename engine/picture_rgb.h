// Decoded pictures to 24-bit RGB with libswscale, and the size a picture
// takes when fitted into the host's drawing area.
#pragma once

#include "engine/av_helpers.h"
#include "engine/orientation.h"
#include "engine/video_frame.h"

// The largest size with the picture's display aspect (width x height pixels
// of sample aspect sar) that fits into areaW x areaH; at least 1 x 1. An area
// without size gives the picture's own display size.
void FitPicture(int width, int height, AVRational sar, int areaW, int areaH, int& outW, int& outH);

// frame scaled to outW x outH. cache keeps the scaler between calls of one
// thread. Width 0 when the conversion fails.
TVideoFrame ToRgb(const AVFrame& frame, int outW, int outH, av::SwsPtr& cache);

// picture flipped and turned as o says (a quarter turn swaps its sides).
TVideoFrame Orient(TVideoFrame picture, const TOrientation& o);
