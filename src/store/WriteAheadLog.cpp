#include "store/WriteAheadLog.h"

#include <QFile>

#include <optional>

namespace tallyvane {

namespace {

constexpr qsizetype kLogHeaderSize = 32;
constexpr qsizetype kFrameHeaderSize = 24;
constexpr quint32 kLogMagic = 0x377f0682;
constexpr quint32 kLogVersion = 3007000;

// SQLite's running checksum over 8-byte pieces, in the word order the log's magic names.
class LogChecksum {
public:
    explicit LogChecksum(bool bigEndianWords, quint32 first = 0, quint32 second = 0)
        : m_bigEndian(bigEndianWords)
        , m_first(first)
        , m_second(second)
    {
    }
    // The checksum stored at `offset` of `bytes`, to go on from.
    static LogChecksum stored(bool bigEndianWords, const QByteArray &bytes, qsizetype offset)
    {
        return LogChecksum(
            bigEndianWords, WriteAheadLog::bigEndian32(bytes, offset), WriteAheadLog::bigEndian32(bytes, offset + 4));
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
    bool operator==(const LogChecksum &other) const = default;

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

// A frame the log holds in full, as its header tells.
struct Frame {
    qint64 offset = 0;
    quint32 page = 0;
    // The store's pages after the transaction the frame ends; 0 inside a transaction.
    quint32 commit = 0;
    quint64 salts = 0;
    // The frame is as it was written: its checksum goes on from the one before it (the header's, for the first
    // frame), from the one stored there or, when that stored one is what went wrong, from the one computed there.
    // SQLite never writes page 0.
    bool whole = false;
};

quint64 saltsAt(const QByteArray &bytes, qsizetype offset)
{
    return (quint64(WriteAheadLog::bigEndian32(bytes, offset)) << 32) | WriteAheadLog::bigEndian32(bytes, offset + 4);
}

// Every frame the log holds in full after `header`, taken at `pageSize` and in the given word order. With
// `generation`, the frames end where two in a row are of another one: a log started again is written from its start,
// so what follows is an older generation's, which SQLite never reads and which may be most of a large log.
std::vector<Frame> framesOf(QFile &file, const QByteArray &header, quint32 pageSize, bool bigEndianWords,
    std::optional<quint64> generation = std::nullopt)
{
    std::vector<Frame> frames;
    if (!file.seek(kLogHeaderSize))
        return frames;
    LogChecksum stored = LogChecksum::stored(bigEndianWords, header, 24);
    LogChecksum computed(bigEndianWords);
    computed.add(header.constData(), 24);
    const qsizetype frameSize = kFrameHeaderSize + qsizetype(pageSize);
    int othersInARow = 0;
    for (qint64 offset = kLogHeaderSize;; offset += frameSize) {
        const QByteArray bytes = file.read(frameSize);
        if (bytes.size() < frameSize)
            break;
        const auto goOn = [&bytes, pageSize](LogChecksum checksum) {
            checksum.add(bytes.constData(), 8);
            checksum.add(bytes.constData() + kFrameHeaderSize, pageSize);
            return checksum;
        };
        const LogChecksum fromStored = goOn(stored);
        Frame frame;
        frame.offset = offset;
        frame.page = WriteAheadLog::bigEndian32(bytes, 0);
        frame.commit = WriteAheadLog::bigEndian32(bytes, 4);
        frame.salts = saltsAt(bytes, 8);
        frame.whole = frame.page != 0
            && (fromStored.matches(bytes, 16) || (!(computed == stored) && goOn(computed).matches(bytes, 16)));
        frames.push_back(frame);
        stored = LogChecksum::stored(bigEndianWords, bytes, 16);
        computed = fromStored;
        othersInARow = generation && frame.salts != *generation ? othersInARow + 1 : 0;
        if (othersInARow == 2)
            break;
    }
    return frames;
}

QByteArray pageAt(QFile &file, qint64 frameOffset, quint32 pageSize)
{
    return file.seek(frameOffset + kFrameHeaderSize) ? file.read(pageSize) : QByteArray();
}

// Notes the whole frames among `frames`: a frame after the first one counts only beside one of its own generation,
// so that a frame that goes on from another by chance is not taken for one.
void noteWholeFrames(WriteAheadLog &log, QFile &file, const std::vector<Frame> &frames, quint32 pageSize)
{
    const Frame *newestFirstPage = nullptr;
    for (size_t index = 0; index < frames.size(); ++index) {
        const Frame &frame = frames[index];
        if (!frame.whole || (index > 0 && frame.salts != frames[index - 1].salts))
            continue;
        log.holdsWholeFrame = true;
        if (frame.page == 1)
            newestFirstPage = &frame;
    }
    if (newestFirstPage != nullptr && log.wholeFirstPage.isEmpty())
        log.wholeFirstPage = pageAt(file, newestFirstPage->offset, pageSize);
}

// The page sizes the frames may have: the store's; without one, the header's first, then every other.
std::vector<quint32> pageSizesFor(quint32 storePageSize, const QByteArray &header)
{
    if (WriteAheadLog::isPageSize(storePageSize))
        return { storePageSize };
    const quint32 named = WriteAheadLog::bigEndian32(header, 8);
    std::vector<quint32> sizes;
    if (WriteAheadLog::isPageSize(named))
        sizes.push_back(named);
    for (quint32 size = 512; size <= 65536; size *= 2) {
        if (size != named)
            sizes.push_back(size);
    }
    return sizes;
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

WriteAheadLog WriteAheadLog::read(const QString &path, quint32 storePageSize)
{
    WriteAheadLog log;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return log;
    const QByteArray header = file.read(kLogHeaderSize);
    if (header.size() < kLogHeaderSize)
        return log;
    const bool bigEndianWords = bigEndian32(header, 0) & 1u;
    LogChecksum own(bigEndianWords);
    own.add(header.constData(), 24);
    // A header that holds its own checksum is as it was written: SQLite's, or one it ignores on purpose.
    const bool intact = own.matches(header, 24);
    if (!intact || (bigEndian32(header, 0) & ~1u) != kLogMagic || !isPageSize(bigEndian32(header, 8))) {
        // SQLite ignores the log. Its frames are looked for with the store's page size and in both word orders, as
        // the header's bit for each may be what went wrong; a first frame that goes on from a header that fails its
        // checksum was written after it, so the header was damaged since.
        for (const quint32 size : pageSizesFor(storePageSize, header)) {
            for (const bool order : { bigEndianWords, !bigEndianWords }) {
                const std::vector<Frame> frames = framesOf(file, header, size, order);
                noteWholeFrames(log, file, frames, size);
                if (!intact && !frames.empty() && frames.front().whole)
                    log.damagedHeader = true;
            }
            if (log.holdsWholeFrame)
                break;
        }
        return log;
    }
    log.readable = true;
    log.otherVersion = bigEndian32(header, 4) != kLogVersion;
    log.pageSize = bigEndian32(header, 8);
    const quint64 salts = saltsAt(header, 16);
    const std::vector<Frame> frames = framesOf(file, header, log.pageSize, bigEndianWords, salts);
    noteWholeFrames(log, file, frames, log.pageSize);
    // SQLite counts frames while they are whole and of the header's generation.
    size_t counted = 0;
    std::vector<bool> holds;
    qint64 firstPageFrame = -1;
    qint64 committedFirstPageFrame = -1;
    for (; counted < frames.size() && frames[counted].whole && frames[counted].salts == salts; ++counted) {
        const Frame &frame = frames[counted];
        if (holds.size() < frame.page)
            holds.resize(frame.page);
        holds[frame.page - 1] = true;
        if (frame.page == 1)
            firstPageFrame = frame.offset;
        if (frame.commit != 0) {
            log.pageCount = frame.commit;
            log.holds = holds;
            committedFirstPageFrame = firstPageFrame;
        }
    }
    if (committedFirstPageFrame >= 0)
        log.firstPage = pageAt(file, committedFirstPageFrame, log.pageSize);
    // Where SQLite stops, a writer that was stopped leaves a short or broken last frame with nothing of its
    // generation after it; a log started again leaves frames of the older generation after the new ones; a
    // transaction rolled back leaves frames of its own that the next one, if shorter, did not write over, but none
    // that ends a transaction. Whole frames of this generation past the frame SQLite stops at, one of them ending a
    // transaction (or the one right after it going on from it when it ends one), were written after it, so it was
    // damaged since and SQLite would drop those commits. (A transaction whose frames reached the disk out of order
    // when the power failed looks the same, and is refused as well: those frames hold changes SQLite would drop.)
    for (size_t index = counted + 1; index < frames.size() && !log.damagedFrame; ++index) {
        const Frame &frame = frames[index];
        log.damagedFrame = frame.whole && frame.salts == salts
            && (frame.commit != 0 || (index == counted + 1 && frames[counted].commit != 0));
    }
    return log;
}

} // namespace tallyvane
