/*
 * Appends a generated column to every working line: the pattern is expanded afresh for each line,
 * and each escape draws random text from a generator picked by its marker byte. The expansion
 * joins the line after the delimiter. GenerateColumn reads and checks the settings, then hands
 * generateColumnOfLine to rewriteLines. The generators draw GBK, so for UTF-8 lines a drawing with
 * double-byte characters goes through a table built once, on first use. The descriptor registers
 * the operation, its panel and its command option, and marks it as working line by line.
 */
#include "ops/generate_column.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/columns.h"
#include "core/data_texts.h"
#include "core/encoding.h"
#include "core/numbers.h"
#include "ops/line_rewrite.h"
#include "ops/random_text.h"

namespace quorvan {
namespace {

using Generator = Text (*)(int32_t count);

// The generator a marker stands for, or nullptr when the byte is no marker.
Generator generatorOf(char byte) {
  // Any of these bytes opens an escape, and the byte that closes it picks the generator: in "\3*"
  // the star closes, so three lower-case letters are drawn.
  switch (byte) {
    case '\\':
      return randomDigits;
    case '*':
      return randomLowerLetters;
    case '@':
      return randomUpperLetters;
    case '%':
      return randomLetters;
    case '#':
      return randomSymbols;
    case '$':
      return randomChineseChars;
    default:
      return nullptr;
  }
}

}  // namespace

namespace {

// The UTF-8 form of every double-byte GBK character, made once: the generators draw GBK, and a
// column generated for millions of UTF-8 lines then costs a lookup per character, not a call
// of the converter.
class Utf8OfGbk {
 public:
  Utf8OfGbk() {
    // Every lead from 0x81 to 0xFE is paired with every trail from 0x40 to 0xFE, giving 126 × 191
    // pairs, each converted once. A pair that fails to convert, or gives more than three bytes,
    // keeps an empty form.
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        const char pair[2] = {char(lead), char(trail)};
        const auto utf8 = convertText(TextView(pair, 2), Encoding::Gbk, Encoding::Utf8);
        if (utf8 && utf8->size() <= 3) forms_[index(pair)] = *utf8;
      }
    }
  }
  // The text in UTF-8; each character the generators draw has a form here.
  Text convert(TextView gbkText) const {
    Text out;
    // About 1.5 output bytes are reserved per input byte, since a two-byte GBK character usually
    // becomes three bytes in UTF-8.
    out.reserve(gbkText.size() * 3 / 2);
    for (size_t pos = 0; pos < gbkText.size();) {
      const size_t n = GbkWalk::length(gbkText, pos);
      const std::string* form = n == 2 ? &forms_[index(gbkText.data() + pos)] : nullptr;
      if (n == 1) {
        out.push_back(gbkText[pos]);
      } else if (!form->empty()) {
        out.append(*form);
      } else {
        // A pair with an empty form goes through the converter, and if that fails its raw bytes
        // are copied.
        out.append(convertText(gbkText.substr(pos, n), Encoding::Gbk, Encoding::Utf8)
                       .value_or(Text(gbkText.substr(pos, n))));
      }
      pos += n;
    }
    return out;
  }

 private:
  static size_t index(const char* pair) {
    // The lead byte sits in the high eight bits and the trail byte in the low: the pair 0x81,0x40
    // gives index 0x8140, within forms_'s 65536 slots.
    return size_t(static_cast<unsigned char>(pair[0])) << 8 | static_cast<unsigned char>(pair[1]);
  }
  std::vector<std::string> forms_ = std::vector<std::string>(65536);
};

// A drawing in the lines' encoding.
Text inEncoding(Text drawn, Encoding encoding) {
  // GBK lines take the drawing as it is, and so does a drawing that holds no lead byte at all.
  if (encoding == Encoding::Gbk || std::all_of(drawn.begin(), drawn.end(), [](char c) {
        return !isLeadByte(static_cast<unsigned char>(c));
      }))
    return drawn;
  // A function-local static, so the table is built only once, by the first drawing that needs it.
  static const Utf8OfGbk table;
  return table.convert(drawn);
}

}  // namespace

Text generateFromPattern(TextView pattern, Encoding encoding) {
  Text result;
  bool inEscape = false;
  size_t countStart = 0;  // the count text runs from here to the closing marker
  for (size_t pos = 0; pos < pattern.size();) {
    const size_t length = characterLength(pattern, pos, encoding);
    const Generator generator = length == 1 ? generatorOf(pattern[pos]) : nullptr;
    // An opening marker records where the count starts; anything between it and the closing marker
    // is only count text and is not copied.
    if (generator && !inEscape) {
      inEscape = true;
      countStart = pos + 1;
    } else if (generator) {
      inEscape = false;
      // The count is the text between the markers: in "%12%" it is "12", so twelve letters are
      // drawn.
      const int32_t count = toInt(pattern.substr(countStart, pos - countStart), encoding);
      result.append(inEncoding(generator(count), encoding));
    } else if (!inEscape) {
      result.append(pattern.substr(pos, length));
    }
    pos += length;
  }
  return result;
}

GenerateSettings readGenerateSettings(JobHost& host, Encoding encoding) {
  return {dataText(host, kDelimiterBoxName, encoding), dataText(host, kPatternBox, encoding),
          encoding};
}

std::optional<JobOutcome> checkGenerateSettings(const GenerateSettings& settings) {
  // A missing pattern is refused with the same no-delimiter message as a missing delimiter.
  if (settings.delimiter.empty() || settings.pattern.empty())
    return JobOutcome::refused(noDelimiterMessage());
  return std::nullopt;
}

TextView generateColumnOfLine(const GenerateSettings& s, TextView line, Text& scratch) {
  // The line is copied into scratch, so the returned view stays valid until the next call reuses
  // it. Because the delimiter is never empty, every line comes out changed.
  scratch.assign(line).append(s.delimiter).append(generateFromPattern(s.pattern, s.encoding));
  return scratch;
}

JobOutcome GenerateColumn(Job& job) {
  const GenerateSettings settings = readGenerateSettings(job.host, job.store.encoding);
  if (std::optional<JobOutcome> refusal = checkGenerateSettings(settings))
    return std::move(*refusal);
  job.emptyListView();
  Text scratch;
  // rewriteLines calls the function once per line, in line order, so the random draws follow the
  // order of the lines.
  rewriteLines(job.store,
               [&](TextView line) { return generateColumnOfLine(settings, line, scratch); });
  return JobOutcome::done();
}

namespace {

constexpr ControlSpec kControls[] = {
    {"标签13", ControlKind::Label, "文本：", 16, 29, 79, 16},
    {kPatternBox, ControlKind::Edit, "", 67, 29, 428, 21, Input::Text},
    {"标签14", ControlKind::WrappedLabel,
     "转义符：\\2\\ 表示2个随机数字  *2* 表示2个随机小写字母 @2@ 表示2个随机大写字母   %2% "
     "表示2个随机字母   #2# 表示2个随机符号   $2$ 表示2个随机汉字   (2可改2为随机数量)",
     501, 20, 501, 48},
    {"标签12", ControlKind::Label, "记得填入分隔符", 1008, 32, 95, 16},
};
constexpr Panel kPanel{"分组框7", 5, kControls};

constexpr CommandOption kOptions[] = {
    {.name = "PATTERN",
     .caption = "文本：",
     .values = {{{kPatternBox, ValueKind::Text, "PATTERN"}}},
     .required = true},
};

}  // namespace

// Marked as working line by line, so makeLineStep can also run it as a stream step, where it is
// kept in line order.
const OperationDescriptor kGenerateColumnOperation{
    .kind = OperationKind::GenerateColumn,
    .radio = {"单选框8", "生成自定义列", {331, 48, 93, 16}},
    .panel = &kPanel,
    .command = "generate",
    .steps = {.frame = FrameKind::Job, .list = ListOnOpen::Keep, .body = GenerateColumn},
    .options = kOptions,
    .settings = settingsReader<GenerateSettings, readGenerateSettings, checkGenerateSettings>(),
    .undo = StepKind::Rewrites,
    .worksLineByLine = true,
    // the generated text beside each line
    .memory = {.handles = 2, .newTexts = true},
};

}  // namespace quorvan
