/*
 * Parses a fault plan, comma-separated items NAME[=VALUE][@TIME][+DURATION], into events sorted by
 * time, and turns parse failures into messages. A table gives each fault its name, the kind of
 * value it takes and its default. ParseItem splits an item at '=', '@' and '+', checks each part
 * against the table and adds an event at the item's time and, with a duration, a closing one.
 * "replug" stands for the unplug fault, needs a time and takes neither value nor duration.
 */
#include "sim/sim_fault_plan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "sim/sim_unit.h"

namespace {

enum class EValue : std::uint8_t { None, RequestCode, AnyEndpoint, ReadEndpoint, LineCount, Word };

struct SFaultInfo {
  ESimFault fault;
  const char* name;
  EValue value;
  std::uint16_t defaultValue;
};

// Info indexes this table by the enum value, so the rows must stay in ESimFault order.
constexpr std::array<SFaultInfo, kSimFaultCount> kFaults{{
    {ESimFault::Unplug, "unplug", EValue::None, 0},
    {ESimFault::Refuse, "refuse", EValue::RequestCode, 0},
    {ESimFault::Reject, "reject", EValue::RequestCode, 0},
    {ESimFault::Timeout, "timeout", EValue::AnyEndpoint, SSimFaultSetting::kAllEndpoints},
    {ESimFault::ShortReads, "short-reads", EValue::ReadEndpoint, 0x86},
    {ESimFault::FrozenHeartbeat, "frozen-heartbeat", EValue::None, 0},
    {ESimFault::CorruptStatus, "corrupt-status", EValue::None, 0},
    {ESimFault::FastLines, "fast-lines", EValue::LineCount, 5},
    {ESimFault::CaptureNotReady, "capture-not-ready", EValue::None, 0},
    {ESimFault::WrongModel, "wrong-model", EValue::None, 0},
    {ESimFault::WinchAlarm, "winch-alarm", EValue::Word, 0x0001},
    {ESimFault::MainsOff, "mains-off", EValue::None, 0},
    {ESimFault::BatteryLow, "battery-low", EValue::None, 0},
}};

constexpr std::string_view kReplug = "replug";
constexpr int kMaxLines = 1000;

// No bounds check: fault must be a valid ESimFault.
const SFaultInfo& Info(ESimFault fault) { return kFaults[static_cast<std::size_t>(fault)]; }

// Exact, case-sensitive match; "replug" is not in the table and is handled by ParseItem.
const SFaultInfo* Find(std::string_view name) {
  for (const SFaultInfo& f : kFaults)
    if (name == f.name) return &f;
  return nullptr;
}

// Only spaces and tabs are trimmed.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The whole text must be digits: from_chars takes no sign or space for an unsigned type and
// reports overflow as an error.
bool ParseUnsigned(std::string_view text, int base, std::uint64_t& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, out, base);
  return result.ec == std::errc() && result.ptr == end;
}

// "0x81" or "81": request codes and words are written in hex.
bool ParseHex(std::string_view text, std::uint64_t max, std::uint64_t& out) {
  // "0x" alone keeps its prefix and then fails, as 'x' is no hex digit.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  return ParseUnsigned(text, 16, out) && out <= max;
}

// "1500ms", "20s", "2m".
bool ParseTime(std::string_view text, std::uint64_t& ms) {
  std::uint64_t scale = 0;
  // "ms" is tested before 's', since "1500ms" also ends in 's'.
  if (text.size() > 2 && text.substr(text.size() - 2) == "ms") {
    scale = 1;
    text.remove_suffix(2);
  } else if (!text.empty() && text.back() == 's') {
    scale = 1000;
    text.remove_suffix(1);
  } else if (!text.empty() && text.back() == 'm') {
    scale = 60000;
    text.remove_suffix(1);
  } else {
    return false;
  }
  std::uint64_t n = 0;
  // Capping each time at half the range keeps at + duration in ParseItem from overflowing.
  if (!ParseUnsigned(text, 10, n) || n > std::numeric_limits<std::uint64_t>::max() / scale / 2) return false;
  ms = n * scale;
  return true;
}

bool ParseValue(EValue kind, std::string_view text, std::uint16_t& value) {
  std::uint64_t n = 0;
  switch (kind) {
    case EValue::None: return false;
    case EValue::RequestCode:
      // The code must also be a request the simulated unit knows.
      if (!ParseHex(text, 0xFF, n) || !CSimUnit::IsKnownRequest(static_cast<std::uint8_t>(n))) return false;
      break;
    case EValue::AnyEndpoint:
      // "ctrl", meaning control transfers as 0x00, is taken only for timeouts; other text falls
      // through to the endpoint list.
      if (text == "ctrl") {
        value = 0x00;
        return true;
      }
      [[fallthrough]];
    case EValue::ReadEndpoint:
      // Endpoints are matched as written, so "0x81" or "1" is rejected.
      if (text == "01") n = 0x01;
      else if (text == "81") n = 0x81;
      else if (text == "86") n = 0x86;
      else return false;
      break;
    case EValue::LineCount:
      if (!ParseUnsigned(text, 10, n) || n == 0 || n > kMaxLines) return false;
      break;
    case EValue::Word:
      if (!ParseHex(text, 0xFFFF, n) || n == 0) return false;
      break;
  }
  // Every branch that gets here has n at most 0xFFFF, so the cast keeps the value.
  value = static_cast<std::uint16_t>(n);
  return true;
}

const char* ValueHint(EValue kind) {
  switch (kind) {
    case EValue::RequestCode: return "a request code of the unit in hex, e.g. 0x81";
    case EValue::AnyEndpoint: return "ctrl, 01, 81 or 86";
    case EValue::ReadEndpoint: return "01, 81 or 86";
    case EValue::LineCount: return "a line count from 1 to 1000";
    case EValue::Word: return "a non-zero 16-bit word in hex, e.g. 0x0001";
    case EValue::None: break;
  }
  return "no value";
}

// Returns false so a caller can report and fail in one statement.
bool Fail(SSimFaultPlanError& error, ESimFaultPlanError kind, std::string_view item, std::string_view part) {
  error.kind = kind;
  error.item = std::string(item);
  error.part = std::string(part);
  return false;
}

// One item: NAME[=VALUE][@TIME][+DURATION].
bool ParseItem(std::string_view item, std::vector<SSimFaultEvent>& events, SSimFaultPlanError& error) {
  std::string_view rest = item;
  // find gives npos when a sign is absent, so the name runs to the first of '=', '@', '+' or the
  // end.
  const std::size_t nameEnd = std::min({rest.find('='), rest.find('@'), rest.find('+'), rest.size()});
  const std::string_view name = Trim(rest.substr(0, nameEnd));
  rest.remove_prefix(nameEnd);
  const bool replug = name == kReplug;
  const SFaultInfo* info = replug ? &Info(ESimFault::Unplug) : Find(name);
  if (info == nullptr) return Fail(error, ESimFaultPlanError::UnknownFault, item, name);

  // Starts from the table default; a '=' part overrides it.
  SSimFaultSetting setting{info->fault, info->defaultValue};
  if (!rest.empty() && rest.front() == '=') {
    rest.remove_prefix(1);
    // The parts must come in the order =, @, +: "timeout@5s=81" reads "5s=81" as its time and
    // fails with BadTime.
    const std::size_t end = std::min({rest.find('@'), rest.find('+'), rest.size()});
    const std::string_view value = Trim(rest.substr(0, end));
    rest.remove_prefix(end);
    if (replug || info->value == EValue::None) return Fail(error, ESimFaultPlanError::ValueNotTaken, item, value);
    if (!ParseValue(info->value, value, setting.value)) return Fail(error, ESimFaultPlanError::BadValue, item, value);
  }
  std::uint64_t at = 0;
  bool timed = false;
  if (!rest.empty() && rest.front() == '@') {
    rest.remove_prefix(1);
    const std::size_t end = std::min(rest.find('+'), rest.size());
    const std::string_view time = Trim(rest.substr(0, end));
    rest.remove_prefix(end);
    if (!ParseTime(time, at)) return Fail(error, ESimFaultPlanError::BadTime, item, time);
    timed = true;
  }
  std::uint64_t duration = 0;
  if (!rest.empty() && rest.front() == '+') {
    rest.remove_prefix(1);
    // Everything after '+' is the duration.
    const std::string_view text = Trim(rest);
    rest = {};
    if (replug) return Fail(error, ESimFaultPlanError::DurationNotTaken, item, text);
    if (!ParseTime(text, duration) || duration == 0)
      return Fail(error, ESimFaultPlanError::BadDuration, item, text);
  }
  if (!Trim(rest).empty()) return Fail(error, ESimFaultPlanError::TrailingText, item, Trim(rest));
  // Replug was read as the unplug fault; it must say when the unit comes back.
  if (replug && !timed) return Fail(error, ESimFaultPlanError::TimeNeeded, item, name);

  // The flag is true for an ordinary fault and false for replug; untimed items fall at time 0.
  events.push_back(SSimFaultEvent{at, setting, !replug});
  // The closing event carries the same setting with the flag false.
  if (duration > 0) events.push_back(SSimFaultEvent{at + duration, setting, false});
  return true;
}

}  // namespace

const char* SimFaultName(ESimFault fault) { return Info(fault).name; }

SSimFaultSetting DefaultSimFaultSetting(ESimFault fault) { return {fault, Info(fault).defaultValue}; }

std::string SSimFaultPlanError::Message() const {
  const std::string quoted = "\"" + item + "\"";
  const std::string bad = "\"" + part + "\"";
  switch (kind) {
    case ESimFaultPlanError::EmptyItem: return "an empty item (two commas, or a comma at an end)";
    case ESimFaultPlanError::UnknownFault: {
      std::string known;
      for (const SFaultInfo& f : kFaults) known += std::string(known.empty() ? "" : ", ") + f.name;
      // The list of known names comes from the table, with "replug" added at the end.
      return quoted + ": unknown fault " + bad + " (" + known + ", replug)";
    }
    case ESimFaultPlanError::ValueNotTaken: return quoted + ": this fault takes no value, " + bad + " is too much";
    case ESimFaultPlanError::BadValue: {
      const SFaultInfo* info = nullptr;
      // The fault is found again from the text before '=' to say what value it takes.
      const std::string_view name = std::string_view(item).substr(0, item.find('='));
      info = Find(Trim(name));
      return quoted + ": bad value " + bad + " (" + (info != nullptr ? ValueHint(info->value) : "") + ")";
    }
    case ESimFaultPlanError::BadTime:
      return quoted + ": bad time " + bad + " (a whole number with ms, s or m, e.g. 20s)";
    case ESimFaultPlanError::BadDuration:
      return quoted + ": bad duration " + bad + " (more than 0, with ms, s or m, e.g. 5s)";
    case ESimFaultPlanError::TimeNeeded: return quoted + ": replug needs a time, e.g. replug@25s";
    case ESimFaultPlanError::DurationNotTaken: return quoted + ": replug takes no duration, " + bad + " is too much";
    case ESimFaultPlanError::TrailingText: return quoted + ": unexpected " + bad;
  }
  return quoted;
}

bool ParseSimFaultPlan(std::string_view text, SSimFaultPlan& plan, SSimFaultPlanError& error) {
  // Cleared first so a failed parse leaves the plan empty; events are kept aside until all items
  // pass.
  plan.events.clear();
  std::vector<SSimFaultEvent> events;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    // An empty text or a comma at an end gives an empty item, so an empty plan is an error.
    if (Trim(item).empty()) return Fail(error, ESimFaultPlanError::EmptyItem, item, item);
    if (!ParseItem(Trim(item), events, error)) return false;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Stable, so events at the same time keep their written order: "a@5s,b@5s" stays a then b.
  std::stable_sort(events.begin(), events.end(),
                   [](const SSimFaultEvent& a, const SSimFaultEvent& b) { return a.atMs < b.atMs; });
  plan.events = std::move(events);
  return true;
}
