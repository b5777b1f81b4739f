#include "store/WriteAheadLog.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <unordered_set>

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

// Every frame the log holds in full after `header`, taken at `pageSize` and in the given word order. The frames end
// where two whole frames in a row are of one generation other than `generation` (the first whole frame's, when the
// header cannot tell): a log started again is written from its start, so what follows is an older generation's, which
// SQLite never reads and which may be most of a large log. Frames that are not whole (zeroed, torn or garbage) never
// end them, so that whole frames past them are still seen.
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
        stored = LogChecksum::stored(bigEndianWords, bytes, 16);
        computed = fromStored;
        if (frame.whole && !generation)
            generation = frame.salts;
        const bool older = frame.whole && frame.salts != *generation && !frames.empty() && frames.back().whole
            && frames.back().salts == frame.salts;
        frames.push_back(frame);
        if (older)
            break;
    }
    return frames;
}

// Whether the frame at `index` ends a transaction of `generation` as it was written: it is whole, or the frame after
// it goes on from its stored checksum (where the frame before it, and so its own check, was lost).
bool endsTransaction(const std::vector<Frame> &frames, size_t index, quint64 generation)
{
    const Frame &frame = frames[index];
    if (frame.commit == 0 || frame.page == 0 || frame.salts != generation)
        return false;
    return frame.whole
        || (index + 1 < frames.size() && frames[index + 1].whole && frames[index + 1].salts == generation);
}

// How many transactions of `generation` the frames from `from` on end.
int transactionsEnded(const std::vector<Frame> &frames, size_t from, quint64 generation)
{
    int ended = 0;
    for (size_t index = from; index < frames.size(); ++index)
        ended += endsTransaction(frames, index, generation) ? 1 : 0;
    return ended;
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

// Whether a page written by the frames `uncommitted` (counted by SQLite past its last commit) is written again by a
// later transaction of `generation` that was finished: within one transaction SQLite writes a page once (a page written
// again goes over its own frame; only the commit frame may name it again), so a frame that is not a commit frame and
// names one of those pages again belongs to another transaction. Only the frames that whole frames go on from, frame
// after frame, up to the last whole end of a transaction past `broken` are looked at, so frames left over from a
// transaction rolled back (which never ends one) do not count.
bool laterSaveRewrites(const std::vector<Frame> &frames, size_t uncommitted, size_t broken, quint64 generation)
{
    if (uncommitted >= broken)
        return false;
    size_t end = frames.size();
    for (size_t index = frames.size(); index-- > broken + 1;) {
        if (frames[index].whole && frames[index].commit != 0 && frames[index].salts == generation) {
            end = index;
            break;
        }
    }
    if (end == frames.size())
        return false;
    std::unordered_set<quint32> pages;
    for (size_t index = uncommitted; index < broken; ++index)
        pages.insert(frames[index].page);
    // Each frame from the end back whose next one goes on from its stored checksum.
    for (size_t index = end; index > broken + 1 && frames[index].whole;) {
        const Frame &frame = frames[--index];
        if (frame.commit == 0 && frame.page != 0 && frame.salts == generation && pages.contains(frame.page))
            return true;
    }
    return false;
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
        // SQLite ignores the log and drops every transaction in it. Its frames are found by their own chain, with the
        // store's page size and in both word orders, as the header's bit for each may be what went wrong. A header
        // that holds its own checksum and that the first frame goes on from was written so on purpose; any other
        // (bits of it changed, zeroed, which holds its own checksum too, or lost with the first frames) was damaged
        // when whole frames of one generation end two transactions or more after it.
        for (const quint32 size : pageSizesFor(storePageSize, header)) {
            for (const bool order : { bigEndianWords, !bigEndianWords }) {
                const std::vector<Frame> frames = framesOf(file, header, size, order);
                noteWholeFrames(log, file, frames, size);
                const auto firstWhole
                    = std::find_if(frames.begin(), frames.end(), [](const Frame &frame) { return frame.whole; });
                const bool asWritten = intact && !frames.empty() && frames.front().whole;
                if (!asWritten && firstWhole != frames.end() && transactionsEnded(frames, 0, firstWhole->salts) >= 2)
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
    size_t uncommitted = 0;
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
            uncommitted = counted + 1;
            log.pageCount = frame.commit;
            // Pages past the store's end after the transaction are not the store's.
            log.holds = holds;
            if (log.holds.size() > frame.commit)
                log.holds.resize(frame.commit);
            committedFirstPageFrame = firstPageFrame;
        }
    }
    if (committedFirstPageFrame >= 0)
        log.firstPage = pageAt(file, committedFirstPageFrame, log.pageSize);
    // Where SQLite stops, it drops the transaction the frame belongs to and every one after it. With each save flushed
    // before the next one starts, only the save in flight when the writer stopped can be torn: a short or broken last
    // frame, or frames reaching the disk out of order, a middle one left partly zeros or older bytes while its commit
    // frame is whole. Dropping it is what SQLite does, at the save before. A log started again leaves frames of the
    // older generation after the new ones, and a transaction rolled back leaves frames of its own that end none. So
    // the frame was damaged after a finished save when whole frames of this generation past it end two transactions
    // or more, when it ends a transaction itself and the frame after it goes on from it, or when a finished
    // transaction past it writes a page again that the frames counted since the last commit wrote (its own end, and
    // the frames before it, lost with the broken frame).
    if (counted < frames.size()) {
        const bool brokenCommit = frames[counted].commit != 0 && counted + 1 < frames.size()
            && frames[counted + 1].whole && frames[counted + 1].salts == salts;
        log.damagedFrame = brokenCommit || transactionsEnded(frames, counted + 1, salts) >= 2
            || laterSaveRewrites(frames, uncommitted, counted, salts);
    }
    return log;
}

} // namespace tallyvane
