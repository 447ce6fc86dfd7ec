/*
 * Passes reads through to another file in small pieces, checking for a stop before each one.
 */
#include "CancellableFile.h"

#include <algorithm>

CancellableFile::CancellableFile(QFile& file, const DecodeCancel* cancel) : m_file(file), m_cancel(cancel)
{
    m_file.seek(0);
    // Without a read-ahead buffer of its own, this device keeps its position in step with
    // m_file's.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

bool CancellableFile::seek(qint64 pos)
{
    return QIODevice::seek(pos) && m_file.seek(pos);
}

qint64 CancellableFile::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize) {
        if (decodeIsCancelled(m_cancel)) {
            m_stopped = true;
            setErrorString(QStringLiteral("reading was stopped"));
            return -1;
        }
        const qint64 read = m_file.read(data + done, std::min(maxSize - done, kCancellableReadBytes));
        // Bytes already read are returned even when a later piece fails or the file ends.
        if (read <= 0)
            return done > 0 ? done : read;
        done += read;
    }
    return done;
}
