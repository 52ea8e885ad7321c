/*
 * Turns a status into text in layers. The description's report items are translated one by one,
 * split into groups and phrased group by group; the public functions then combine that text with
 * the code's description, its number and its source. The status is only read, and a missing
 * description, name or value has its own fallback, so a code with nothing known about it still
 * gives a message.
 */
#include "framework/host/statusText.h"

#include <cstdio>
#include <vector>

#include "framework/dbg/codeDescriptions.h"
#include "framework/dbg/tStatus2Description.h"
#include "framework/host/attributeNames.h"

namespace nQVMHST100 {
namespace {
constexpr i32 kKeyAttribute = 43, kKeyPropertyID = 166, kKeyRejected = 36, kKeyMaximum = 115, kKeyMinimum = 116;

// The framework's plain text, attribute IDs with their names.
class tNamingTranslator : public nQVMDBG100::tTextReportableTranslator {
 public:
  bool appendPropertyID(u32 attributeID, nQVPAL100::tWString& out) override {
    const std::string text = "attribute " + attributeText(attributeID);
    // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended, which
    // would turn 0x80 into 0xFF80.
    for (char c : text)
      if (!out.append(static_cast<char16_t>(static_cast<unsigned char>(c)))) return false;
    return true;
  }
};

std::string valueText(const nQVMDBG100::iVariantReportable* value) {
  if (!value) return "";
  tNamingTranslator translator;
  nQVPAL100::tWString wide;
  // The translation gets a status of its own, so a failure here does not touch the one being
  // described.
  nQVMDBG100::tStatus2 status;
  value->translate(translator, wide, status);
  std::string text;
  // The result is plain ASCII: any other UTF-16 unit becomes a question mark, so a surrogate pair
  // gives two.
  for (char16_t c : wide.view()) text += c < 0x80 ? static_cast<char>(c) : '?';
  return text;
}

struct tItem {
  i32 key;
  std::string text;
};

std::string itemName(i32 key) {
  const char* name = nQVMDBG100::reportItemName(key);
  return name ? name : "item " + std::to_string(key);
}

// One group: its attribute, then ": " and the other items; a rejected value between a minimum and
// a maximum reads "R is outside [MIN, MAX]", a minimum and a maximum alone "range [MIN, MAX]".
std::string groupText(const std::vector<tItem>& group) {
  std::string head, rejected, minimum, maximum;
  std::vector<std::string> parts;
  for (const tItem& item : group) {
    // Only the group's first item can be its head, which the address comparison checks. The
    // rejected value and the bounds are each taken once; a further item with the same key joins
    // the other parts under its name.
    if ((item.key == kKeyAttribute || item.key == kKeyPropertyID) && head.empty() && &item == &group.front())
      head = item.text;
    else if (item.key == kKeyRejected && rejected.empty())
      rejected = item.text;
    else if (item.key == kKeyMinimum && minimum.empty())
      minimum = item.text;
    else if (item.key == kKeyMaximum && maximum.empty())
      maximum = item.text;
    else
      parts.push_back(item.text.empty() ? itemName(item.key) : itemName(item.key) + " " + item.text);
  }
  std::vector<std::string> said;
  // The combined wording needs both bounds. With a rejected 5 and only a maximum of 4, the two are
  // listed separately, each after its item name.
  const bool bounded = !minimum.empty() && !maximum.empty();
  if (!rejected.empty() && bounded) {
    said.push_back(rejected + " is outside [" + minimum + ", " + maximum + "]");
  } else {
    if (!rejected.empty()) said.push_back(itemName(kKeyRejected) + " " + rejected);
    if (bounded) said.push_back("range [" + minimum + ", " + maximum + "]");
    else if (!minimum.empty()) said.push_back(itemName(kKeyMinimum) + " " + minimum);
    else if (!maximum.empty()) said.push_back(itemName(kKeyMaximum) + " " + maximum);
  }
  // The other items follow the value and its range, in the order they were reported.
  said.insert(said.end(), parts.begin(), parts.end());
  std::string text = head;
  // The colon is written only between a head and its first phrase, so a group without an attribute
  // starts directly with its text.
  for (std::size_t i = 0; i < said.size(); ++i) text += (i ? ", " : head.empty() ? "" : ": ") + said[i];
  return text;
}
}  // namespace

std::string itemsText(const nQVMDBG100::iStatus2Description& description) {
  // Starting with one empty group keeps groups.back() valid from the first item on. For attribute,
  // rejected, newline, attribute the newline opens the second group and the attribute joins it, as
  // it is still empty, which gives two groups.
  std::vector<std::vector<tItem>> groups(1);
  for (u32 i = 0; i < description.getReportItemCount(); ++i) {
    const i32 key = description.getReportItemKey(i);
    if (key == nQVMDBG100::kNewlineUsageType) {
      groups.emplace_back();
      continue;
    }
    // An attribute starts a group of its own.
    if ((key == kKeyAttribute || key == kKeyPropertyID) && !groups.back().empty()) groups.emplace_back();
    groups.back().push_back({key, valueText(description.getReportItemValue(i))});
  }
  std::string text;
  for (const auto& group : groups) {
    // Groups stay empty after leading, trailing or doubled newlines; skipping them avoids stray
    // separators.
    if (group.empty()) continue;
    text += (text.empty() ? "" : "; ") + groupText(group);
  }
  return text;
}

namespace {
// The status's items, "" without a description.
std::string statusItems(const nQVMDBG100::tStatus2& status) {
  const nQVMDBG100::iStatus2Description* d = status.getDescription();
  return d ? itemsText(*d) : "";
}

// "CODE", then " COMPONENT SOURCE:LINE" when raised.
std::string codeAndSource(const nQVMDBG100::tStatus2& status) {
  std::string text = std::to_string(status.getCode());
  if (status.hasImplementationObject())
    text += std::string(" ") + status.getComponent() + " " + status.getFile() + ":" + std::to_string(status.getLine());
  return text;
}
}  // namespace

std::string statusWords(const nQVMDBG100::tStatus2& status) {
  const char* words = nQVMDBG100::describeCode(status.getCode());
  std::string text = words ? words : "";
  const std::string items = statusItems(status);
  if (!items.empty()) text += (text.empty() ? "" : ": ") + items;
  // Reached with empty text only when the code has no description and there are no items.
  return text.empty() ? "status " + std::to_string(status.getCode()) : text;
}

std::string statusText(const nQVMDBG100::tStatus2& status) {
  std::string text = codeAndSource(status);
  const std::string items = statusItems(status);
  if (!items.empty()) text += " " + items;
  return text;
}

std::string statusLine(const char* command, const std::string& what, const nQVMDBG100::tStatus2& status) {
  return std::string("travex ") + command + ": " + what + ": " + statusWords(status) + " (" + codeAndSource(status) +
         ")";
}

int reportStatus(const char* command, const std::string& what, const nQVMDBG100::tStatus2& status) {
  // Tests the code and not isFatal, so that a warning is still printed although its exit code is
  // 0.
  if (status.getCode() == 0) return 0;
  const std::string line = statusLine(command, status.isFatal() ? what : std::string("warning"), status);
  std::fprintf(stderr, "%s\n", line.c_str());
  return status.isFatal() ? 1 : 0;
}
}  // namespace nQVMHST100
