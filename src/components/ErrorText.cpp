/*
 * Turns exceptions into text to show, and the program's file name into a title.
 */
#include "ErrorText.h"

#include "DbError.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ErrorText::MessageOf(const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const DbError *>(&error))
        return dbError->message();
    return QString::fromUtf8(error.what());
}

QString ErrorText::KindOf(const std::exception &error)
{
    if (dynamic_cast<const DbError *>(&error))
        return QStringLiteral("DbError");
    return QStringLiteral("Exception");
}

QString ErrorText::WithFullStop(const QString &message)
{
    // Compares character codes: a letter, digit or Korean syllable lies above '.' and gets a full
    // stop, while a message ending in '.', '!' or ')' stays as it is.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

QString ErrorText::Title()
{
    return TitleOf(QCoreApplication::applicationFilePath());
}

QString ErrorText::TitleOf(const QString &programPath)
{
    QString name = QFileInfo(programPath).fileName();
    // Cuts at the first dot, not the last: "MyTOOL.x.bin" becomes "MyTOOL", then "Mytool" below.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}
