/*
 * Writes a tagged line and flushes it at once.
 */
#include "Progress.h"

#include <cstdio>

void progress(const QString &text)
{
    std::fprintf(stderr, "[bench] %s\n", text.toUtf8().constData());
    std::fflush(stderr);
}
