// The bytes the store keeps for a text. Any text, taken as UTF-16 units from the input, must read back from its bytes
// unit for unit; any bytes, as another program may leave them, must read as some text that then keeps its value.
#include "FuzzCheck.h"

#include "store/StoredText.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace tallyvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString text(static_cast<qsizetype>(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);
    TALLYVANE_FUZZ_CHECK(StoredText::decode(StoredText::encode(text)) == text);
    // Well-formed text is stored as plain UTF-8, as any other reader of the file expects.
    if (QString::fromUtf8(text.toUtf8()) == text)
        TALLYVANE_FUZZ_CHECK(StoredText::encode(text) == text.toUtf8());

    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const QString read = StoredText::decode(bytes);
    TALLYVANE_FUZZ_CHECK(StoredText::decode(StoredText::encode(read)) == read);
    return 0;
}
