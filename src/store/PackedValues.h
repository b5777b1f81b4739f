#pragma once

#include <QByteArray>
#include <QString>

#include <cstring>
#include <optional>

namespace tallyvane {

// A small binary form for values the store derives and keeps beside the records (never the records themselves):
// fixed-size numbers in host order and texts as their UTF-16 code units, so every text, a lone surrogate included,
// reads back exactly. The reader checks every length against what is left, so damaged bytes fail the read instead
// of reading past the end or allocating without bound.
class PackedWriter {
public:
    void put(quint32 value) { append(&value, sizeof value); }
    void put(double value) { append(&value, sizeof value); }
    void put(qint64 value) { append(&value, sizeof value); }
    void put(const QString &text)
    {
        put(static_cast<quint32>(text.size()));
        append(text.constData(), static_cast<size_t>(text.size()) * sizeof(QChar));
    }
    void put(const std::optional<QString> &text)
    {
        put(static_cast<quint32>(text ? 1 : 0));
        if (text)
            put(*text);
    }

    QByteArray take() { return std::move(m_bytes); }

private:
    void append(const void *data, size_t size) { m_bytes.append(static_cast<const char *>(data), qsizetype(size)); }

    QByteArray m_bytes;
};

class PackedReader {
public:
    explicit PackedReader(const QByteArray &bytes)
        : m_bytes(bytes)
    {
    }

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_offset == m_bytes.size(); }

    bool get(quint32 &value) { return copy(&value, sizeof value); }
    bool get(double &value) { return copy(&value, sizeof value); }
    bool get(qint64 &value) { return copy(&value, sizeof value); }
    bool get(QString &text)
    {
        quint32 size = 0;
        if (!get(size) || qsizetype(size) > (m_bytes.size() - m_offset) / qsizetype(sizeof(QChar)))
            return m_ok = false;
        text = QString(reinterpret_cast<const QChar *>(m_bytes.constData() + m_offset), qsizetype(size));
        m_offset += qsizetype(size) * qsizetype(sizeof(QChar));
        return true;
    }
    bool get(std::optional<QString> &text)
    {
        quint32 present = 0;
        if (!get(present) || present > 1)
            return m_ok = false;
        text.reset();
        if (present) {
            text.emplace();
            return get(*text);
        }
        return true;
    }
    // A count of items that each take at least `itemSize` bytes: refused when the bytes left cannot hold them.
    bool getCount(quint32 &count, size_t itemSize)
    {
        if (!get(count) || qsizetype(count) > (m_bytes.size() - m_offset) / qsizetype(itemSize))
            return m_ok = false;
        return true;
    }

private:
    bool copy(void *out, size_t size)
    {
        if (!m_ok || m_bytes.size() - m_offset < qsizetype(size))
            return m_ok = false;
        std::memcpy(out, m_bytes.constData() + m_offset, size);
        m_offset += qsizetype(size);
        return true;
    }

    const QByteArray &m_bytes;
    qsizetype m_offset = 0;
    bool m_ok = true;
};

} // namespace tallyvane
