#pragma once

#include <QString>

// The password that the MariaDB/MySQL client tools take from the user's option
// file (~/.my.cnf: `password = ...` in a [client], [client-server] or
// [client-mariadb] group), so that the program logs in as `mariadb` does.
// Qt's driver does not let the client library read the file itself.
class MariaDbOptionFile
{
public:
    // The file in the user's home folder.
    static QString userFilePath();

    // The password from `path`, empty when there is none. Like the client,
    // ignores a file that anybody may write to.
    static QString password(const QString &path = userFilePath());
};
