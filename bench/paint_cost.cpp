// How long one repaint of the progress window takes, with and without its
// line of text, against the time the codec spends on one 16,438-byte chunk
// (what the pipelines repaint after). Run under a display:
//   scripts/with-xvfb.sh build/bench/paint_cost
#include <bzlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "notify/registry.h"
#include "progress/progress_dlg.h"

namespace {

using Clock = std::chrono::steady_clock;

double MicrosPer(int rounds, Clock::duration elapsed) {
  return std::chrono::duration<double, std::micro>(elapsed).count() / rounds;
}

// One chunk of text-like data through bzip2 at block size 9, as the codec
// compresses it (its cost per chunk is about the cost per byte).
double CodecMicrosPerChunk() {
  std::string data;
  for (int i = 0; data.size() < 8 * 1024 * 1024; ++i) {
    data += "Zeile " + std::to_string(i * 7919 % 100000) + " der Sicherung, Ordner " +
            std::to_string(i % 97) + "\n";
  }
  std::vector<char> out(data.size() + data.size() / 100 + 600);
  auto outLength = static_cast<unsigned>(out.size());
  const auto start = Clock::now();
  BZ2_bzBuffToBuffCompress(out.data(), &outLength, data.data(), static_cast<unsigned>(data.size()),
                           9, 0, 0);
  const double chunks = static_cast<double>(data.size()) / 16438.0;
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / chunks;
}

}  // namespace

int main() {
  vorpa::CProgressDlg dlg;
  if (!dlg.Create()) {
    std::fprintf(stderr, "paint_cost: no display\n");
    return 1;
  }
  vorpa::PumpPendingMessages();
  constexpr int kRounds = 2000;

  auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) dlg.SetPercent(i % 101, true);
  const double bar = MicrosPer(kRounds, Clock::now() - start);

  dlg.SetText(u"Datei wird gepackt ...", false);
  start = Clock::now();
  for (int i = 0; i < kRounds; ++i) dlg.SetPercent(i % 101, true);
  const double withText = MicrosPer(kRounds, Clock::now() - start);

  const double chunk = CodecMicrosPerChunk();
  std::printf("repaint, bar only:      %8.1f us\n", bar);
  std::printf("repaint, bar and text:  %8.1f us\n", withText);
  std::printf("bzip2, one 16438-byte chunk: %8.1f us\n", chunk);
  std::printf("ratio repaint-with-text / chunk: %.3f\n", withText / chunk);
  dlg.DestroyWindow();
  return 0;
}
