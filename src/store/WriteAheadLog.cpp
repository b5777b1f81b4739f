#include "store/WriteAheadLog.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <unordered_map>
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
    // The frame's checksum goes on from the one stored in the frame before it (the header's, for the first frame), so
    // that stored one is as it was written. SQLite never writes page 0.
    bool goesOnFromStored = false;
    // The frame is as it was written: it goes on from the stored checksum before it or, when that stored one is what
    // went wrong, from the one computed there.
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
        frame.goesOnFromStored = frame.page != 0 && fromStored.matches(bytes, 16);
        frame.whole
            = frame.goesOnFromStored || (frame.page != 0 && !(computed == stored) && goOn(computed).matches(bytes, 16));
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

// The frame's header is one this log's writer wrote: of its generation, naming a page.
bool ofGeneration(const Frame &frame, quint64 generation)
{
    return frame.page != 0 && frame.salts == generation;
}

bool sound(const Frame &frame, quint64 generation)
{
    return frame.whole && ofGeneration(frame, generation);
}

// Whether the frame at `index`, which does not go on from the frame before it, begins a run left over from a save
// that was abandoned (a torn save the log was opened past, a rolled-back one), which the saves after it wrote over in
// part: both headers are this log's, and the frame after it goes on from its stored checksum, so its own header is as
// written. Damage that breaks a frame leaves its header, or the one before it, unlike this log's (zeroed, torn, older
// bytes), and one lost block cannot spoil two frames' pages and spare the header between them.
bool beginsLeftOver(const std::vector<Frame> &frames, size_t index, quint64 generation)
{
    return index > 0 && index + 1 < frames.size() && ofGeneration(frames[index - 1], generation)
        && ofGeneration(frames[index], generation) && frames[index + 1].goesOnFromStored;
}

// The frames past a break (from `first` on) that were written after it: past the frames the damage reached, the
// whole frames of `generation` in a row, up to the last one that ends a transaction. Empty where a left-over run
// begins first.
struct WrittenAfter {
    // The frames the damage reached whose header is as written (the frame after goes on from it).
    std::vector<size_t> reached;
    size_t begin = 0;
    size_t end = 0;
    int transactionsEnded = 0;
};

WrittenAfter writtenAfter(const std::vector<Frame> &frames, size_t first, quint64 generation, quint32 pageSize)
{
    // One lost block (a disk writes 4 KiB at most at once) spoils the frames it touches and the one after them (its
    // stored checksum lost). A longer run of broken frames is a save torn in flight (never finished) or left over
    // from one, so nothing past it was written after the break.
    const size_t reach = (4096 + kFrameHeaderSize + pageSize - 1) / (kFrameHeaderSize + pageSize) + 1;
    WrittenAfter after;
    size_t index = first;
    for (; index < frames.size() && !sound(frames[index], generation); ++index) {
        if (index >= first + reach || beginsLeftOver(frames, index, generation))
            return {};
        if (ofGeneration(frames[index], generation) && index + 1 < frames.size()
            && frames[index + 1].goesOnFromStored) {
            after.reached.push_back(index);
            after.transactionsEnded += frames[index].commit != 0 ? 1 : 0;
        }
    }
    after.begin = index;
    after.end = index;
    for (; index < frames.size() && sound(frames[index], generation); ++index) {
        if (frames[index].commit != 0) {
            after.end = index + 1;
            ++after.transactionsEnded;
        }
    }
    if (after.transactionsEnded == 0)
        return {};
    return after;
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

// Whether a page written by the frames from `uncommitted` up to the broken one (counted by SQLite past its last
// commit) is written again before the last transaction end among the frames written after the break: within one
// transaction SQLite writes a page once (a page written again goes over its own frame; only the commit frame may name
// it again), so such a frame belongs to a later transaction, and the broken frame ended the one before.
bool laterSaveRewrites(
    const std::vector<Frame> &frames, size_t uncommitted, size_t broken, const WrittenAfter &after, quint64 generation)
{
    if (uncommitted >= broken || after.transactionsEnded == 0)
        return false;
    std::unordered_set<quint32> pages;
    for (size_t index = uncommitted; index < broken; ++index)
        pages.insert(frames[index].page);
    const auto rewrites = [&](size_t index) {
        const Frame &frame = frames[index];
        return frame.commit == 0 && ofGeneration(frame, generation) && pages.contains(frame.page);
    };
    return std::any_of(after.reached.begin(), after.reached.end(), rewrites)
        || std::any_of(frames.begin() + qsizetype(after.begin), frames.begin() + qsizetype(after.end),
            [&](const Frame &frame) { return rewrites(size_t(&frame - frames.data())); });
}

// Whether the store, as SQLite reads it, already holds every page as the frames written after a break leave it: the
// last image of each page they name, among `written` (in the order written), is byte for byte the one SQLite takes,
// from the first `taken` frames (those it counts as committed), else from the store file (where a check-point copied
// it). Then dropping them loses nothing. The broken frame's own page cannot be read; it is held when SQLite takes it
// from the store file and the file holds all the others.
bool storeHoldsAlready(QFile &log, const QString &storePath, const std::vector<Frame> &frames, size_t taken,
    const std::vector<size_t> &written, quint32 pageSize, std::optional<size_t> broken = std::nullopt)
{
    QFile store(storePath);
    if (storePath.isEmpty() || !store.open(QIODevice::ReadOnly))
        return false;
    std::unordered_map<quint32, size_t> committed;
    for (size_t index = 0; index < taken; ++index)
        committed[frames[index].page] = index;
    std::unordered_map<quint32, size_t> newest;
    for (const size_t index : written)
        newest[frames[index].page] = index;
    for (const auto &[page, index] : newest) {
        const auto fromLog = committed.find(page);
        if (index == broken) {
            if (fromLog != committed.end())
                return false;
            continue;
        }
        QByteArray image;
        if (fromLog != committed.end()) {
            image = pageAt(log, frames[fromLog->second].offset, pageSize);
        } else if (store.seek(qint64(page - 1) * pageSize)) {
            image = store.read(pageSize);
        }
        if (image.size() != qsizetype(pageSize) || image != pageAt(log, frames[index].offset, pageSize))
            return false;
    }
    return true;
}

// The frames whose last image of each page counts: `before` (in order), the frames the damage reached with their
// header as written, and the frames written after the break.
std::vector<size_t> writtenFrames(std::vector<size_t> before, const WrittenAfter &after)
{
    before.insert(before.end(), after.reached.begin(), after.reached.end());
    for (size_t index = after.begin; index < after.end; ++index)
        before.push_back(index);
    return before;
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

WriteAheadLog WriteAheadLog::read(const QString &path, quint32 storePageSize, const QString &storePath)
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
        // when whole frames of one generation written after it end two transactions or more, unless the store file
        // already holds what they leave (a check-point copied them: an older generation behind a header lost while
        // the log was started again).
        for (const quint32 size : pageSizesFor(storePageSize, header)) {
            for (const bool order : { bigEndianWords, !bigEndianWords }) {
                const std::vector<Frame> frames = framesOf(file, header, size, order);
                noteWholeFrames(log, file, frames, size);
                const auto firstWhole
                    = std::find_if(frames.begin(), frames.end(), [](const Frame &frame) { return frame.whole; });
                const bool asWritten = intact && !frames.empty() && frames.front().whole;
                if (asWritten || firstWhole == frames.end())
                    continue;
                const WrittenAfter after = writtenAfter(frames, 0, firstWhole->salts, size);
                if (after.transactionsEnded >= 2
                    && !storeHoldsAlready(file, storePath, frames, 0, writtenFrames({}, after), size))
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
    // older generation after the new ones, and a save abandoned (torn and opened past, or rolled back) leaves frames
    // of its own that later saves write over only in part; only frames written after the break show a later save. So
    // the frame was damaged after a finished save when those end two transactions or more; when its own header marks
    // a commit of this log and they end one; or when its header is lost and they write a page again that the frames
    // counted since the last commit wrote, then end a transaction (the broken frame ended the one before). Unless the
    // store file already holds what SQLite would drop (a check-point copied it).
    if (counted < frames.size()) {
        const Frame &broken = frames[counted];
        const WrittenAfter after = writtenAfter(frames, counted + 1, salts, log.pageSize);
        const bool marked = ofGeneration(broken, salts);
        const bool followed = after.transactionsEnded >= 2
            || (marked && broken.commit != 0 && after.transactionsEnded >= 1)
            || (!marked && laterSaveRewrites(frames, uncommitted, counted, after, salts));
        if (followed) {
            // The frames SQLite counted past its last commit, and the broken one where its header names its page.
            std::vector<size_t> written;
            for (size_t index = uncommitted; index < counted + (marked ? 1 : 0); ++index)
                written.push_back(index);
            log.damagedFrame = !storeHoldsAlready(file, storePath, frames, uncommitted, writtenFrames(written, after),
                log.pageSize, marked ? std::optional<size_t>(counted) : std::nullopt);
        }
    }
    // A log started again has the first salt one more than the generation before, and its header is flushed before
    // its first frame: whole frames of the generation after the header's are past a header whose older bytes came
    // back (a lost block), and SQLite drops them all.
    const quint32 newerFirstSalt = bigEndian32(header, 16) + 1;
    const auto newer = std::find_if(frames.begin(), frames.end(),
        [newerFirstSalt](const Frame &frame) { return frame.whole && quint32(frame.salts >> 32) == newerFirstSalt; });
    if (newer != frames.end()) {
        const quint64 generation = newer->salts;
        const std::vector<Frame> newerFrames = framesOf(file, header, log.pageSize, bigEndianWords, generation);
        const WrittenAfter after = writtenAfter(newerFrames, 0, generation, log.pageSize);
        if (after.transactionsEnded >= 2
            && !storeHoldsAlready(file, storePath, newerFrames, 0, writtenFrames({}, after), log.pageSize))
            log.damagedFrame = true;
    }
    return log;
}

} // namespace tallyvane
