/*
 * Builds a two-line message for a failed save: the first line names the file, the second gives the
 * cause. The cause comes from errno where that settles it, then from the state of the folder and
 * its disk, and last from the system's own text.
 */
#include "SaveFailureText.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

namespace {
QString missingFolder(const QFileInfo &folder)
{
    return QStringLiteral("폴더 %1이(가) 없습니다.").arg(QDir::toNativeSeparators(folder.filePath()));
}

const QString noRight = QStringLiteral("이 폴더에 파일을 쓸 권한이 없습니다.");
const QString diskFull = QStringLiteral("디스크에 빈 공간이 없습니다.");

QString reason(const QString &path, const QString &systemMessage, int errorNumber)
{
    const QFileInfo folder(QFileInfo(path).absolutePath());
    switch (errorNumber) {
    case ENOENT:
    case ENOTDIR:
        // With the folder present, these codes do not explain the failure, so the checks after the
        // switch decide.
        if (!folder.isDir())
            return missingFolder(folder);
        break;
    case EACCES:
    case EPERM:
    case EROFS: return noRight;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: break;
    }
    // An errno of 0 also ends up here. A missing folder is not writable either, so it must be
    // ruled out first.
    if (!folder.isDir())
        return missingFolder(folder);
    if (!folder.isWritable())
        return noRight;
    const QStorageInfo storage(folder.filePath());
    // An invalid storage reports -1 bytes available, which would otherwise pass for a full disk.
    if (storage.isValid() && storage.bytesAvailable() <= 0)
        return diskFull;
    return QStringLiteral("시스템이 알린 이유: %1").arg(systemMessage);
}
} // namespace

QString SaveFailureText::of(const QString &path, const QString &systemMessage, int errorNumber)
{
    return QStringLiteral("%1 파일을 저장하지 못했습니다.").arg(QDir::toNativeSeparators(path)) + QLatin1Char('\n')
           + reason(path, systemMessage, errorNumber);
}
