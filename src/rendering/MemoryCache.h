#pragma once

#include <QHash>

#include <list>
#include <optional>
#include <utility>

namespace bw {

// A table bounded by the memory its values hold: past the budget, the entries used longest ago
// go first. Every entry costs at least one byte, so a table of failures is bounded too.
template <typename Key, typename Value> class MemoryCache {
public:
    explicit MemoryCache(qint64 budget)
        : m_budget(budget)
    {
    }

    // The value, now the most recently used.
    const Value* find(const Key& key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return nullptr;
        m_order.splice(m_order.begin(), m_order, found.value());
        return &found.value()->value;
    }

    void insert(const Key& key, Value value, qint64 cost)
    {
        remove(key);
        cost = std::max<qint64>(cost, 1);
        m_order.push_front(Entry{key, std::move(value), cost});
        m_index.insert(key, m_order.begin());
        m_used += cost;
        while (m_used > m_budget && m_order.size() > 1)
            remove(m_order.back().key);
    }

    void remove(const Key& key)
    {
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return;
        m_used -= found.value()->cost;
        m_order.erase(found.value());
        m_index.erase(found);
    }

    bool contains(const Key& key) const { return m_index.contains(key); }
    qint64 usedBytes() const { return m_used; }

private:
    struct Entry {
        Key key;
        Value value;
        qint64 cost;
    };

    qint64 m_budget;
    qint64 m_used = 0;
    std::list<Entry> m_order;
    QHash<Key, typename std::list<Entry>::iterator> m_index;
};

} // namespace bw
