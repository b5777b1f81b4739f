#pragma once

namespace tallyvane {

// Where a value that a loaded account reads from its store on demand (its snapshot, its trends, its history) stands,
// and whether it holds a change no save has written yet. A value the store could not hand over stays on disk as it
// is: it is never taken as empty, never written back, and is asked for again on its next use.
class LazyValue {
public:
    enum class State {
        // Only on disk; read when first needed, or again after a read that failed.
        onDisk,
        // In memory, as stored or as changed since.
        read,
    };

    // A value made in memory is read (there is nothing on disk to read).
    LazyValue() = default;
    static LazyValue onDisk() { return LazyValue(State::onDisk); }

    bool isRead() const { return m_state == State::read; }
    bool changed() const { return m_changed; }

    void readSucceeded() { m_state = State::read; }
    // The store could not hand it over: it is unreadable for now, which is on disk as far as the account goes.
    void readFailed() { m_state = State::onDisk; }
    // Set in memory: read, and to be written by the next save.
    void change()
    {
        m_state = State::read;
        m_changed = true;
    }
    // The next save writes it whatever it holds (a row the store has not written yet).
    void markChanged() { m_changed = true; }
    // Written: what is in memory is what is on disk.
    void saved() { m_changed = false; }
    // Back to disk only, to be read again when next needed; a value with an unsaved change stays.
    bool release()
    {
        if (m_changed || m_state != State::read)
            return false;
        m_state = State::onDisk;
        return true;
    }

private:
    explicit LazyValue(State state)
        : m_state(state)
    {
    }

    State m_state = State::read;
    bool m_changed = false;
};

} // namespace tallyvane
