// The terminal key decoder on arbitrary input bytes. Besides not crashing:
// keys carry a legal code and printable characters only; time passing between
// bytes, short of the Esc wait, changes nothing (a sequence split across reads
// decodes the same); after a long quiet nothing is left waiting, and the next
// plain key comes out as itself (nothing swallowed or stuck).
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "host/terminal/key_decoder.h"

namespace {

using vesk::term::InputEvent;
using vesk::term::InputKind;
using vesk::term::KeyDecoder;

FUZZ_UNTRACED bool same_event(const InputEvent& a, const InputEvent& b) {
  return a.kind == b.kind && a.key == b.key && a.text == b.text;
}

FUZZ_UNTRACED void check_event(const InputEvent& e) {
  FUZZ_CHECK(e.kind <= InputKind::ColorReport);  // the last kind
  if (e.kind != InputKind::Key) return;
  FUZZ_CHECK(e.key.code <= vesk::KeyCode::Other);
  if (e.key.code == vesk::KeyCode::Char) FUZZ_CHECK(e.key.ch >= 32);
}

void drain(KeyDecoder& d, std::vector<InputEvent>& out) {
  while (std::optional<InputEvent> e = d.next()) {
    check_event(*e);
    out.push_back(std::move(*e));
  }
  FUZZ_CHECK(!d.has_event());
}

void check_timeout(const KeyDecoder& d) {
  const int ms = d.ms_until_timeout();
  FUZZ_CHECK(ms >= -1 && ms <= vesk::term::kReplyQuietMs);
}

// Feeds every byte, letting `gap_ms` pass after each, then a long quiet.
std::vector<InputEvent> decode(const uint8_t* data, size_t size, int gap_ms, KeyDecoder& d) {
  std::vector<InputEvent> events;
  for (size_t i = 0; i < size; ++i) {
    d.feed(data[i]);
    check_timeout(d);
    if (gap_ms > 0) d.elapse(gap_ms);
    check_timeout(d);
    drain(d, events);
  }
  d.elapse(vesk::term::kReplyQuietMs);
  drain(d, events);
  FUZZ_CHECK(d.ms_until_timeout() == -1);
  // A broken UTF-8 character gives Other and then the byte read afresh.
  FUZZ_CHECK(events.size() <= 2 * size + 1);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder at_once;
  const std::vector<InputEvent> a = decode(data, size, 0, at_once);
  KeyDecoder straggling;
  const std::vector<InputEvent> b = decode(data, size, vesk::term::kEscQuietMs - 1, straggling);
  FUZZ_CHECK(a.size() == b.size());
  for (size_t i = 0; i < a.size(); ++i) FUZZ_CHECK(same_event(a[i], b[i]));

  at_once.feed('Q');
  const std::optional<InputEvent> q = at_once.next();
  FUZZ_CHECK(q && q->kind == InputKind::Key && q->key == vesk::char_key('Q'));
  FUZZ_CHECK(!at_once.has_event() && at_once.ms_until_timeout() == -1);
  return 0;
}
