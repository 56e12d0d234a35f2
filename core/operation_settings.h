#pragma once
// An operation's settings as its descriptor names them: the typed struct (ColumnSortSettings,
// FilterSettings, ...) that its panel's reader fills and its one check judges. Code that runs
// any operation (the batch tool's streamed and spilled runs) holds the struct without knowing
// its type; the operation's own code takes it back as that type. The reader is the one place
// where control values become settings, for the window and the batch tool alike.
#include <any>
#include <optional>
#include <type_traits>

#include "core/encoding.h"
#include "core/job_host.h"
#include "core/job_outcome.h"

namespace quorvan {

// One operation's settings struct, or no value for an operation without settings.
using AnySettings = std::any;

struct SettingsReader {
  // The settings as the panel holds them, texts in `encoding`; null: the operation has none.
  AnySettings (*read)(JobHost& host, Encoding encoding) = nullptr;
  // The operation's check of them: how the job is refused, or nothing when they pass; null:
  // nothing to refuse (or, for split, a check that needs the lines too).
  std::optional<JobOutcome> (*check)(const AnySettings& settings) = nullptr;

  AnySettings readFrom(JobHost& host, Encoding encoding) const {
    return read ? read(host, encoding) : AnySettings();
  }
  std::optional<JobOutcome> refusalOf(const AnySettings& settings) const {
    return check ? check(settings) : std::nullopt;
  }
};

// The descriptor's entry for the settings struct `S`: its reader `Read` (JobHost&, Encoding)
// or (JobHost&), and its check `Check` (const S&), if it has one.
template <class S, auto Read, auto Check = nullptr>
constexpr SettingsReader settingsReader() {
  SettingsReader reader;
  reader.read = [](JobHost& host, Encoding encoding) -> AnySettings {
    if constexpr (std::is_invocable_r_v<S, decltype(Read), JobHost&, Encoding>) {
      return S(Read(host, encoding));
    } else {
      (void)encoding;
      return S(Read(host));
    }
  };
  if constexpr (!std::is_null_pointer_v<decltype(Check)>) {
    reader.check = [](const AnySettings& settings) -> std::optional<JobOutcome> {
      return Check(std::any_cast<const S&>(settings));
    };
  }
  return reader;
}

}  // namespace quorvan
