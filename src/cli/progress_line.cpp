#include "cli/progress_line.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "cli/entry_text.h"
#include "cli/progress_words.h"
#include "notify/notifications.h"
#include "notify/registry.h"
#include "platform/text.h"
#include "progress/progress_texts.h"

namespace vorpa::cli {
namespace {

constexpr auto kMinimumInterval = std::chrono::milliseconds(50);
constexpr int kBarCells = 24;
constexpr int kFewestBarCells = 10;
// Below this the operation's name and the file at hand are dropped
// rather than shown as a few letters.
constexpr int kFewestNameColumns = 8;
// What the names may ask for before the bar gives up its cells for them.
constexpr int kNameColumnsWanted = 40;

// A percentage outside 0..100 fills the bar to its nearer end.
std::string Bar(int percent, int cells) {
  const auto filled = static_cast<size_t>(std::clamp(percent, 0, 100) * cells / 100);
  std::string bar = "[";
  bar.append(filled, '#');
  bar.append(static_cast<size_t>(cells) - filled, '.');
  return bar + "]";
}

int CodePoints(const std::string& text) {
  int count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

// Where the code point `index` of `text` starts (its size past the last).
size_t OffsetOf(const std::string& text, int index) {
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (seen++ == index) return i;
  }
  return text.size();
}

// Cuts `text` to `columns` code points, so the line never wraps.
std::string FitColumns(const std::string& text, int columns) {
  return text.substr(0, OffsetOf(text, columns));
}

// `text` in `columns` code points: its middle gives way to "...", so that
// its start (where it is) and more of its end (its name) stay; empty where
// too few columns are left to mean anything.
std::string ShortenMiddle(const std::string& text, int columns) {
  const int length = CodePoints(text);
  if (length <= columns) return text;
  if (columns < kFewestNameColumns) return {};
  const int kept = columns - 3;
  const int head = kept / 3;
  const int tail = kept - head;
  return text.substr(0, OffsetOf(text, head)) + "..." + text.substr(OffsetOf(text, length - tail));
}

// The columns of `room` each of two texts gets: all it needs where both
// fit, otherwise at least half, the shorter one's surplus to the other.
std::pair<int, int> Shares(int first, int second, int room) {
  if (first + second <= room) return {first, second};
  const int half = room / 2;
  const int forFirst = std::min(first, std::max(half, room - second));
  return {forFirst, std::min(second, room - forFirst)};
}

// A phase's word: its text up to the colon that begins its counts.
std::string_view PhaseOf(std::string_view text) { return text.substr(0, text.find(':')); }

}  // namespace

CProgressLine::CProgressLine(Options options) : m_options(std::move(options)) {}

CProgressLine::~CProgressLine() {
  NotifyUnregister(this);
  DestroyWindow();
}

bool CProgressLine::Attach() {
  if (!GetSafeHwnd() && !CreateMessageWindow()) return false;
  for (std::uint32_t id : kAllNotifications) NotifyRegister(this, id);
  return true;
}

void CProgressLine::Begin(const std::string& verb, const std::string& name) {
  m_strVerb = verb;
  m_strName = Visible(platform::Utf8ToUtf16Lossy(name));
  m_strText.clear();
  m_strItem.clear();
  m_strNotifiedFailure.clear();
  m_nPercent = 0;
  m_bPercentKnown = true;
  m_bFedDirectly = false;
  m_bLastStateDrawn = false;
  m_begun = m_options.clock();
  m_lastDraw = {};
}

void CProgressLine::End(bool bSucceeded, const std::string& failure) {
  if (m_options.bTerminal && m_bLineShown) {
    if (bSucceeded) {
      if (!m_bLastStateDrawn) Draw();
      m_options.sink("\n");
    } else {
      ClearLine();
    }
    m_bLineShown = false;
  }
  if (bSucceeded) return;
  if (!failure.empty()) {
    m_options.sink(failure);
  } else if (!m_strNotifiedFailure.empty()) {
    m_options.sink("vorpa: " + m_strName + ": " + m_strNotifiedFailure + "\n");
  }
  m_strNotifiedFailure.clear();
}

void CProgressLine::Show(const std::string& phase, std::uint64_t done, std::uint64_t total,
                         const std::u16string& item) {
  m_bFedDirectly = true;
  const std::uint64_t capped = std::min(done, total);
  const int percent = total == 0 ? 100 : static_cast<int>(capped * 100 / total);
  m_bPercentKnown = true;
  // A new phase is drawn at once, so that none passes unseen.
  Update(percent, phase, PhaseOf(phase) != PhaseOf(m_strText), Visible(item));
}

void CProgressLine::ShowUncounted(const std::string& phase) {
  m_bFedDirectly = true;
  m_bPercentKnown = false;
  Update(0, phase, PhaseOf(phase) != PhaseOf(m_strText));
}

platform::LResult CProgressLine::WindowProc(std::uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam) {
  namespace words = progress_words;
  const auto total = static_cast<std::uint32_t>(wParam);
  const auto done = static_cast<std::int32_t>(lParam);
  const auto* path = reinterpret_cast<const char16_t*>(wParam);
  switch (message) {
    case WM_BZ_PACK_PROGRESS:
      Notified(progress_texts::PercentOf(total, done).value_or(m_nPercent), words::kCompressing);
      break;
    case WM_BZ_UNPACK_PROGRESS:
      Notified(progress_texts::PercentOf(total, done).value_or(m_nPercent), words::kDecompressing);
      break;
    case WM_BZ_PACK_DONE: Update(100, words::kCompressed, true); break;
    case WM_BZ_UNPACK_DONE: Update(100, words::kDecompressed, true); break;
    case WM_TAR_FILE_ADDED:
      if (!m_bFedDirectly) Update(m_nPercent, words::Adding(path), false);
      break;
    case WM_TAR_FILE_EXTRACTED:
      if (!m_bFedDirectly) Update(m_nPercent, words::WritingFiles(path), false);
      break;
    case WM_BZ_ERROR:
      // Told when the operation ends, unless its outcome names the failure.
      if (auto text = words::FailureWords(wParam); !text.empty()) m_strNotifiedFailure = text;
      break;
    default: return platform::CWindow::WindowProc(message, wParam, lParam);
  }
  return 0;
}

// The notifications' own progress, unless the pipeline feeds the line.
void CProgressLine::Notified(int percent, const char* phase) {
  if (!m_bFedDirectly) Update(percent, phase, false);
}

void CProgressLine::Update(int percent, std::string text, bool bForce, std::string item) {
  m_nPercent = percent;
  m_strText = std::move(text);
  m_strItem = std::move(item);
  m_bLastStateDrawn = false;
  if (!m_options.bTerminal) return;
  const auto now = m_options.clock();
  if (now - m_begun < m_options.firstDrawAfter) return;
  if (!bForce && m_bLineShown && now - m_lastDraw < kMinimumInterval) return;
  m_lastDraw = now;
  Draw();
}

void CProgressLine::Draw() {
  const int width = m_options.nColumns - 1;
  const int nameColumns = CodePoints(m_strName);
  const int itemColumns = CodePoints(m_strItem);
  // Appended in turn: GCC 12 at -O3 takes a text put in front of a string
  // for an overlapping copy (-Wrestrict) and would stop the Release build.
  std::string counts;
  if (m_bPercentKnown) {
    counts += std::to_string(m_nPercent);
    counts += "% ";
  }
  counts += m_strText;
  // The verb, the counts and the separators between the parts.
  const int fixed = CodePoints(m_strVerb) + 1 + CodePoints(counts) + (m_strItem.empty() ? 0 : 2) +
                    (m_bPercentKnown ? 1 : 0);
  int cells = 0;
  if (m_bPercentKnown) {
    const int wanted = std::min(nameColumns + itemColumns + 1, kNameColumnsWanted);
    const int spare = width - fixed - (kBarCells + 2) - wanted;
    cells = std::clamp(kBarCells + std::min(spare, 0), kFewestBarCells, kBarCells);
  }
  const int room = width - fixed - (m_bPercentKnown ? cells + 2 : 0) - 1;
  const auto [forName, forItem] = Shares(nameColumns, itemColumns, std::max(room, 0));
  const std::string name = ShortenMiddle(m_strName, forName);
  const std::string item = ShortenMiddle(m_strItem, forItem);
  std::string line = m_strVerb;
  if (!name.empty()) {
    line += ' ';
    line += name;
  }
  line += ' ';
  if (m_bPercentKnown) {
    line += Bar(m_nPercent, cells);
    line += ' ';
  }
  line += counts;
  if (!item.empty()) {
    line += ", ";
    line += item;
  }
  line = FitColumns(line, width);
  m_bLastStateDrawn = true;
  if (m_bLineShown && line == m_strDrawn) return;  // the terminal shows it already
  m_options.sink("\r\x1b[K" + line);
  m_strDrawn = std::move(line);
  m_bLineShown = true;
}

void CProgressLine::ClearLine() { m_options.sink("\r\x1b[K"); }

void CProgressLine::Note(const std::string& line) { Note(line, m_options.sink); }

void CProgressLine::Note(const std::string& line, const Sink& sink) {
  if (line.empty()) return;
  if (m_options.bTerminal && m_bLineShown) {
    ClearLine();
    m_bLineShown = false;
  }
  sink(line);
}

}  // namespace vorpa::cli
