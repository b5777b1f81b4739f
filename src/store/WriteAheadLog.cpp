#include "store/WriteAheadLog.h"

#include <QFile>

namespace tallyvane {

namespace {

constexpr qsizetype kLogHeaderSize = 32;
constexpr qsizetype kFrameHeaderSize = 24;
constexpr quint32 kLogMagic = 0x377f0682;
constexpr quint32 kLogVersion = 3007000;

// SQLite's running checksum over 8-byte pieces, in the word order the log's magic names.
class LogChecksum {
public:
    LogChecksum(bool bigEndianWords, quint32 first = 0, quint32 second = 0)
        : m_bigEndian(bigEndianWords)
        , m_first(first)
        , m_second(second)
    {
    }
    void add(const char *bytes, qsizetype size)
    {
        for (qsizetype offset = 0; offset + 8 <= size; offset += 8) {
            m_first += word(bytes + offset) + m_second;
            m_second += word(bytes + offset + 4) + m_first;
        }
    }
    bool matches(const QByteArray &stored, qsizetype offset) const
    {
        return WriteAheadLog::bigEndian32(stored, offset) == m_first
            && WriteAheadLog::bigEndian32(stored, offset + 4) == m_second;
    }

private:
    quint32 word(const char *bytes) const
    {
        quint32 value = 0;
        for (int index = 0; index < 4; ++index) {
            const int from = m_bigEndian ? index : 3 - index;
            value = (value << 8) | static_cast<unsigned char>(bytes[from]);
        }
        return value;
    }
    bool m_bigEndian;
    quint32 m_first;
    quint32 m_second;
};

// Whether `frame` is a whole frame written right after a header whose checksum was `seed`: its own salts, its
// checksum continuing from the header's.
bool wholeFirstFrame(const QByteArray &frame, LogChecksum seed, quint32 pageSize)
{
    if (frame.size() < kFrameHeaderSize + qsizetype(pageSize) || WriteAheadLog::bigEndian32(frame, 0) == 0)
        return false;
    seed.add(frame.constData(), 8);
    seed.add(frame.constData() + kFrameHeaderSize, pageSize);
    return seed.matches(frame, 16);
}

} // namespace

quint32 WriteAheadLog::bigEndian32(const QByteArray &bytes, qsizetype offset)
{
    quint32 value = 0;
    for (qsizetype index = 0; index < 4; ++index)
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + index]);
    return value;
}

bool WriteAheadLog::isPageSize(quint32 size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

WriteAheadLog WriteAheadLog::read(const QString &path)
{
    WriteAheadLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    const QByteArray header = file.read(kLogHeaderSize);
    if (header.size() < kLogHeaderSize || (bigEndian32(header, 0) & ~1u) != kLogMagic
        || !isPageSize(bigEndian32(header, 8)))
        return log;
    const bool bigEndianWords = bigEndian32(header, 0) & 1u;
    const quint32 pageSize = bigEndian32(header, 8);
    LogChecksum checksum(bigEndianWords);
    checksum.add(header.constData(), 24);
    if (!checksum.matches(header, 24)) {
        // The first frame's checksum goes on from the header's: from the stored one when a bit of the header's
        // values went wrong, from the computed one when a bit of the stored checksum did.
        const QByteArray frame = file.read(kFrameHeaderSize + pageSize);
        log.damagedHeader = wholeFirstFrame(frame, checksum, pageSize)
            || wholeFirstFrame(
                frame, LogChecksum(bigEndianWords, bigEndian32(header, 24), bigEndian32(header, 28)), pageSize);
        return log;
    }
    log.readable = true;
    log.otherVersion = bigEndian32(header, 4) != kLogVersion;
    log.pageSize = pageSize;
    std::vector<bool> holds;
    QByteArray firstPage;
    for (;;) {
        const QByteArray frame = file.read(kFrameHeaderSize + pageSize);
        if (frame.size() < kFrameHeaderSize + qsizetype(pageSize) || bigEndian32(frame, 8) != bigEndian32(header, 16)
            || bigEndian32(frame, 12) != bigEndian32(header, 20))
            break;
        checksum.add(frame.constData(), 8);
        checksum.add(frame.constData() + kFrameHeaderSize, pageSize);
        const quint32 page = bigEndian32(frame, 0);
        if (page == 0 || !checksum.matches(frame, 16))
            break;
        if (holds.size() < page)
            holds.resize(page);
        holds[page - 1] = true;
        if (page == 1)
            firstPage = frame.mid(kFrameHeaderSize);
        if (const quint32 committedPages = bigEndian32(frame, 4); committedPages != 0) {
            log.pageCount = committedPages;
            log.holds = holds;
            log.firstPage = firstPage;
        }
    }
    return log;
}

} // namespace tallyvane
