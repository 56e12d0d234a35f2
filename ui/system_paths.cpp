/*
 * Converts paths between Qt's QStrings and the engine's bytes. systemPath encodes the whole path
 * in one step unless it holds U+FFFD; then it walks it part by part and, for each such part that
 * names no existing entry, takes the single entry of the folder built so far that Qt decodes to
 * the same text.
 */
#include "ui/system_paths.h"

#include <QFile>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <optional>

#include "platform/file_names.h"

namespace quorvan::ui {
namespace {

namespace fs = std::filesystem;

Text bytesOf(const QByteArray& bytes) { return Text(bytes.constData(), size_t(bytes.size())); }

bool anyEntryAt(const Text& path) {
  std::error_code error;
  // symlink_status counts a dangling link as an entry; a failed lookup counts as none.
  return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

// The one entry of `folder` whose name Qt shows as `shown`.
std::optional<Text> onlyEntryShownAs(const Text& folder, const QString& shown) {
  std::error_code error;
  std::optional<Text> found;
  // A read error ends the scan with whatever was found before it.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    const Text name = entry->path().filename().native();
    if (QFile::decodeName(QByteArray(name.data(), qsizetype(name.size()))) != shown) continue;
    // A second match makes the name ambiguous, and the part then stays as Qt spelled it.
    if (found) return std::nullopt;
    found = name;
  }
  return found;
}

}  // namespace

Text systemPath(const QString& path) {
  // A path without U+FFFD round-trips through Qt's file-name encoding, so no folder is read.
  if (!path.contains(QChar::ReplacementCharacter)) return bytesOf(QFile::encodeName(path));
  Text resolved;
  const QStringList parts = path.split(QLatin1Char('/'));
  for (qsizetype i = 0; i < parts.size(); ++i) {
    // Example: "/a/b" splits into "", "a", "b"; the empty first part yields "/" and the next
    // lookup reads "/". A relative path starts its lookups in ".".
    const Text folder = resolved.empty() ? Text(".") : resolved;
    Text spelled = resolved + bytesOf(QFile::encodeName(parts[i]));
    if (parts[i].contains(QChar::ReplacementCharacter) && !anyEntryAt(spelled)) {
      if (std::optional<Text> name = onlyEntryShownAs(folder, parts[i])) spelled = resolved + *name;
    }
    resolved = std::move(spelled);
    if (i + 1 < parts.size()) resolved += '/';
  }
  return resolved;
}

QString shownPath(TextView bytes) { return QString::fromStdString(platform::shownFileName(bytes)); }

QString qtPath(TextView bytes) {
  return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

QString folderUrl(TextView bytes) {
  const QByteArray encoded =
      QUrl::toPercentEncoding(QByteArray(bytes.data(), qsizetype(bytes.size())), "/");
  return QStringLiteral("file://") + QString::fromLatin1(encoded);
}

}  // namespace quorvan::ui
