#include "viewer/depth_file_fills.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A depth in micrometres from a key that names its unit ("..._um", "..._mm", "..._m").
bool DepthOf(const QJsonObject& object, const QString& word, std::int64_t* um) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString key = it.key().toLower();
    if (!key.contains(word) || !it.value().isDouble()) continue;
    const double v = it.value().toDouble();
    if (key.endsWith(QLatin1String("um")))
      *um = static_cast<std::int64_t>(v);
    else if (key.endsWith(QLatin1String("mm")))
      *um = static_cast<std::int64_t>(v * 1000.0);
    else if (key.endsWith(QLatin1String("_m")) || key.endsWith(QLatin1String("depth")))
      *um = static_cast<std::int64_t>(v * 1000000.0);
    else
      continue;
    return true;
  }
  return false;
}

int CountOf(const QJsonObject& object) {
  for (const char* key : {"count", "lines", "filled_lines"})
    if (object.value(QLatin1String(key)).isDouble()) return object.value(QLatin1String(key)).toInt();
  return 0;
}

}  // namespace

SViewerDepthFills ParseDepthFileFills(const QByteArray& json) {
  SViewerDepthFills fills;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    fills.error = error.errorString();
    return fills;
  }
  fills.depthFile = true;
  const QJsonObject root = doc.object();
  for (auto it = root.begin(); it != root.end(); ++it) {
    if (!it.key().toLower().contains(QLatin1String("fill"))) continue;
    if (it.value().isDouble() && !fills.listed) {
      fills.lines = it.value().toInt();
      fills.listed = true;
      continue;
    }
    if (!it.value().isArray()) continue;
    fills.listed = true;
    fills.ranges.clear();
    int total = 0;
    for (const QJsonValue& item : it.value().toArray()) {
      SFilledRange range;
      if (item.isObject()) {
        const QJsonObject o = item.toObject();
        if (!DepthOf(o, QStringLiteral("first"), &range.firstUm) || !DepthOf(o, QStringLiteral("last"), &range.lastUm))
          continue;
        range.count = CountOf(o);
      } else if (item.isArray() && item.toArray().size() >= 2) {
        const QJsonArray a = item.toArray();
        range.firstUm = static_cast<std::int64_t>(a.at(0).toDouble());
        range.lastUm = static_cast<std::int64_t>(a.at(1).toDouble());
        range.count = a.size() > 2 ? a.at(2).toInt() : 0;
      } else {
        continue;
      }
      if (range.lastUm < range.firstUm) std::swap(range.firstUm, range.lastUm);
      total += range.count;
      fills.ranges.push_back(range);
    }
    fills.lines = total;
    break;
  }
  return fills;
}

SViewerDepthFills ReadDepthFileFills(const QString& recordPath) {
  const QFileInfo record(recordPath);
  QFile file(record.dir().filePath(record.completeBaseName() + QStringLiteral(".json")));
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) {
    SViewerDepthFills fills;
    fills.error = file.errorString();
    return fills;
  }
  // A depth file is one short line; anything far larger is not one.
  return ParseDepthFileFills(file.read(4 * 1024 * 1024));
}
