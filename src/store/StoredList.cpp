/*
 * Splits the text of a JSON array into the raw text of each top-level element and joins such texts
 * back into an array. It tracks only brackets, braces, strings and escapes, so element values are
 * never parsed. entriesOf builds on split and falls back to the whole blob as one element.
 */
#include "store/StoredList.h"

namespace tallyvane {

namespace {

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

} // namespace

std::optional<std::vector<QByteArray>> StoredList::split(const QByteArray &json)
{
    qsizetype at = 0;
    const qsizetype end = json.size();
    const auto skipSpace = [&] {
        while (at < end && isJsonSpace(json[at]))
            ++at;
    };
    skipSpace();
    if (at == end || json[at] != '[')
        return std::nullopt;
    ++at;
    skipSpace();

    std::vector<QByteArray> elements;
    if (at < end && json[at] == ']') {
        ++at;
    } else {
        while (true) {
            // One element: up to the next comma or closing bracket outside strings and nested values.
            const qsizetype start = at;
            int depth = 0;
            bool inString = false;
            for (; at < end; ++at) {
                const char c = json[at];
                if (inString) {
                    if (c == '\\')
                        ++at;
                    else if (c == '"')
                        inString = false;
                    continue;
                }
                if (c == '"') {
                    inString = true;
                } else if (c == '[' || c == '{') {
                    ++depth;
                } else if (c == ']' || c == '}') {
                    // A closing brace at depth 0 has no opener inside this element, so the text is
                    // not one array.
                    if (depth == 0 && c == '}')
                        return std::nullopt;
                    if (depth == 0)
                        break;
                    --depth;
                } else if (c == ',' && depth == 0) {
                    break;
                }
            }
            // Running out of text before a depth-0 comma or `]`, as in `[1, 2`, means the array
            // never closes.
            if (at >= end || inString || depth != 0)
                return std::nullopt;
            qsizetype last = at;
            while (last > start && isJsonSpace(json[last - 1]))
                --last;
            // An empty element, as in `[1,]` or `[1,,2]`, fails: after the comma the scan stops at
            // once, so last equals start.
            if (last == start)
                return std::nullopt;
            elements.push_back(json.mid(start, last - start));
            const char separator = json[at++];
            if (separator == ']')
                break;
            skipSpace();
            if (at == end)
                return std::nullopt;
        }
    }
    skipSpace();
    // Anything other than white space after the closing bracket, such as `[1] x`, fails.
    if (at != end)
        return std::nullopt;
    return elements;
}

QByteArray StoredList::join(const std::vector<QByteArray> &elements)
{
    // Two brackets plus one byte per element covers the n-1 commas: for `1` and `ab` it reserves
    // 2+2+3 = 7 bytes for the 6 of `[1,ab]`.
    qsizetype size = 2 + qsizetype(elements.size());
    for (const QByteArray &element : elements)
        size += element.size();
    QByteArray json;
    json.reserve(size);
    json += '[';
    for (size_t index = 0; index < elements.size(); ++index) {
        if (index > 0)
            json += ',';
        json += elements[index];
    }
    json += ']';
    return json;
}

std::vector<QByteArray> StoredList::entriesOf(const std::optional<QByteArray> &json)
{
    if (!json)
        return {};
    // `[]` splits to no elements; only a failed split keeps the blob as a single element.
    return split(*json).value_or(std::vector<QByteArray> { *json });
}

} // namespace tallyvane
