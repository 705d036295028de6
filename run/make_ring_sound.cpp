// Writes the prompt sound played when a batch is done: a short two-note
// chime made here, so that the program ships no sound it did not make.
//   make_ring_sound <output.wav>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xff);
  b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s output.wav\n", argv[0]);
    return 2;
  }
  constexpr int kRate = 44100;
  constexpr double kPi = 3.14159265358979323846;
  const double seconds = 1.4;
  const int n = static_cast<int>(seconds * kRate);
  // Two bell-like notes (E6 then B5), each a fundamental with two partials
  // and an exponential decay.
  struct Note {
    double start, freq;
  } notes[] = {{0.0, 1318.5}, {0.28, 987.8}};
  std::vector<int16_t> samples(n);
  for (int i = 0; i < n; ++i) {
    const double t = double(i) / kRate;
    double v = 0;
    for (const Note& note : notes) {
      const double u = t - note.start;
      if (u < 0) continue;
      const double attack = std::min(1.0, u / 0.004);
      const double env = attack * std::exp(-u * 4.0);
      v += env * (0.6 * std::sin(2 * kPi * note.freq * u) + 0.25 * std::sin(2 * kPi * 2.0 * note.freq * u) +
                  0.1 * std::sin(2 * kPi * 3.01 * note.freq * u));
    }
    samples[i] = static_cast<int16_t>(std::lround(std::clamp(v * 0.45, -1.0, 1.0) * 32767));
  }
  std::vector<uint8_t> b;
  const uint32_t dataBytes = n * 2;
  for (char c : {'R', 'I', 'F', 'F'}) b.push_back(c);
  Put32(b, 36 + dataBytes);
  for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) b.push_back(c);
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  for (char c : {'d', 'a', 't', 'a'}) b.push_back(c);
  Put32(b, dataBytes);
  for (int16_t s : samples) Put16(b, static_cast<uint16_t>(s));
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(b.data(), 1, b.size(), f) != b.size() || std::fclose(f) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
