// Comparing rendered pictures in tests.
#pragma once

#include <QImage>

#include <cstdlib>

// The share (0 to 1) of pixels whose colour differs by more than `threshold`
// (sum over red, green, blue and alpha); 1 for images of different sizes.
inline double DifferingShare(const QImage& a, const QImage& b, int threshold = 40) {
  if (a.size() != b.size() || a.isNull()) return 1.0;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32), y = b.convertToFormat(QImage::Format_ARGB32);
  long differing = 0;
  for (int r = 0; r < x.height(); ++r)
    for (int c = 0; c < x.width(); ++c) {
      const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
      const int d = std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                    std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
      if (d > threshold) ++differing;
    }
  return double(differing) / (double(x.width()) * x.height());
}
