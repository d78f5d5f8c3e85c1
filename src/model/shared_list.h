#pragma once

// A list whose elements are shared, one by one, between its copies.
//
// The database is one value that every edit copies (the copy becomes the
// undo step), and its large record lists hold tens of thousands of records.
// A plain QList shares the whole list only until one element is written; the
// first write then copies every record. Here each element lives in its own
// reference-counted node: copying the list copies pointers, and writing an
// element copies that element alone. Lookup tables can hold the same nodes
// (appendShared) instead of copies of the records.
//
// The interface follows QList's where the code uses it, with one difference
// to keep in mind: the non-const accessors (operator[], begin(), front(),
// iterators' operator*) hand out a writable reference, so they copy the
// element they reach when it is shared. Reading through a non-const list
// should go through at(), the const iterators or std::as_const; a loop that
// looks for one element and writes it should find it read-only first.
//
// For code written against QList<T>, the list converts to and from QList<T>;
// both conversions copy every record, so hot paths use the list itself.

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

// QVL_SHARED_LIST_AUDIT (a developer's check, never set in a build): makes
// the QList conversion explicit and flags the writable accessors, so that a
// compile lists every place that copies records without meaning to.
#ifdef QVL_SHARED_LIST_AUDIT
#define QVL_SHARED_LIST_CONVERSION explicit
#define QVL_SHARED_LIST_WRITES [[deprecated("writable access copies a shared record")]]
#else
#define QVL_SHARED_LIST_CONVERSION
#define QVL_SHARED_LIST_WRITES
#endif

namespace qvl {

namespace detail {

// One element's owner: a counted pointer to a node holding the value.
template <typename T>
class SharedElement {
public:
    struct Node {
        template <typename... Args>
        explicit Node(Args&&... args) : value(std::forward<Args>(args)...)
        {
        }
        std::atomic<int> references{1};
        T value;
    };

    SharedElement() : m_node(new Node()) { }
    explicit SharedElement(Node* node) : m_node(node) { }
    SharedElement(const SharedElement& other) noexcept : m_node(other.m_node) { retain(); }
    SharedElement(SharedElement&& other) noexcept : m_node(std::exchange(other.m_node, nullptr)) { }
    SharedElement& operator=(const SharedElement& other) noexcept
    {
        SharedElement(other).swap(*this);
        return *this;
    }
    SharedElement& operator=(SharedElement&& other) noexcept
    {
        SharedElement(std::move(other)).swap(*this);
        return *this;
    }
    ~SharedElement() { release(); }

    template <typename... Args>
    static SharedElement make(Args&&... args)
    {
        return SharedElement(new Node(std::forward<Args>(args)...));
    }

    void swap(SharedElement& other) noexcept { std::swap(m_node, other.m_node); }

    const T& get() const { return m_node->value; }
    // The value, copied first when another owner shares it.
    T& mutableValue()
    {
        if (m_node->references.load(std::memory_order_acquire) != 1)
            *this = make(std::as_const(m_node->value));
        return m_node->value;
    }
    bool sameNode(const SharedElement& other) const { return m_node == other.m_node; }

private:
    void retain() const
    {
        if (m_node)
            m_node->references.fetch_add(1, std::memory_order_relaxed);
    }
    void release()
    {
        if (m_node && m_node->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_node;
    }

    Node* m_node;
};

} // namespace detail

template <typename T>
class SharedList {
    using Element = detail::SharedElement<T>;

public:
    using value_type = T;
    using size_type = qsizetype;
    using difference_type = qsizetype;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;

    class const_iterator;

    class iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = T*;
        using reference = T&;

        iterator() = default;
        explicit iterator(Element* e) : m_e(e) { }

        T& operator*() const { return m_e->mutableValue(); }
        T* operator->() const { return &m_e->mutableValue(); }
        T& operator[](difference_type n) const { return m_e[n].mutableValue(); }
        iterator& operator++() { ++m_e; return *this; }
        iterator operator++(int) { return iterator(m_e++); }
        iterator& operator--() { --m_e; return *this; }
        iterator operator--(int) { return iterator(m_e--); }
        iterator& operator+=(difference_type n) { m_e += n; return *this; }
        iterator& operator-=(difference_type n) { m_e -= n; return *this; }
        friend iterator operator+(iterator it, difference_type n) { return iterator(it.m_e + n); }
        friend iterator operator+(difference_type n, iterator it) { return iterator(it.m_e + n); }
        friend iterator operator-(iterator it, difference_type n) { return iterator(it.m_e - n); }
        friend difference_type operator-(iterator a, iterator b) { return a.m_e - b.m_e; }
        friend bool operator==(iterator a, iterator b) { return a.m_e == b.m_e; }
        friend auto operator<=>(iterator a, iterator b) { return a.m_e <=> b.m_e; }
        // Sorting exchanges the shared nodes, not the records.
        friend void iter_swap(iterator a, iterator b) { a.m_e->swap(*b.m_e); }

    private:
        friend class SharedList;
        friend class const_iterator;
        Element* m_e = nullptr;
    };

    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = qsizetype;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        explicit const_iterator(const Element* e) : m_e(e) { }
        const_iterator(iterator it) : m_e(it.m_e) { }

        const T& operator*() const { return m_e->get(); }
        const T* operator->() const { return &m_e->get(); }
        const T& operator[](difference_type n) const { return m_e[n].get(); }
        const_iterator& operator++() { ++m_e; return *this; }
        const_iterator operator++(int) { return const_iterator(m_e++); }
        const_iterator& operator--() { --m_e; return *this; }
        const_iterator operator--(int) { return const_iterator(m_e--); }
        const_iterator& operator+=(difference_type n) { m_e += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_e -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return const_iterator(it.m_e + n); }
        friend const_iterator operator+(difference_type n, const_iterator it) { return const_iterator(it.m_e + n); }
        friend const_iterator operator-(const_iterator it, difference_type n) { return const_iterator(it.m_e - n); }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_e - b.m_e; }
        friend bool operator==(const_iterator a, const_iterator b) { return a.m_e == b.m_e; }
        friend auto operator<=>(const_iterator a, const_iterator b) { return a.m_e <=> b.m_e; }

    private:
        friend class SharedList;
        const Element* m_e = nullptr;
    };

    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    SharedList() = default;
    SharedList(std::initializer_list<T> values)
    {
        m_items.reserve(qsizetype(values.size()));
        for (const T& v : values)
            m_items.append(Element::make(v));
    }
    // Copies (or moves) every element into a node of its own.
    SharedList(const QList<T>& values)
    {
        m_items.reserve(values.size());
        for (const T& v : values)
            m_items.append(Element::make(v));
    }
    SharedList(QList<T>&& values)
    {
        m_items.reserve(values.size());
        if (values.isDetached()) {
            for (T& v : values)
                m_items.append(Element::make(std::move(v)));
        } else {
            for (const T& v : std::as_const(values))
                m_items.append(Element::make(v));
        }
        values.clear();
    }
    template <typename InputIterator,
              typename = std::enable_if_t<!std::is_integral_v<InputIterator>>>
    SharedList(InputIterator first, InputIterator last)
    {
        for (; first != last; ++first)
            m_items.append(Element::make(*first));
    }

    // A QList copy of every record, for code that asks for one.
    QVL_SHARED_LIST_CONVERSION operator QList<T>() const { return toList(); }
    QList<T> toList() const
    {
        QList<T> out;
        out.reserve(size());
        for (const Element& e : m_items)
            out.append(e.get());
        return out;
    }

    qsizetype size() const noexcept { return m_items.size(); }
    qsizetype count() const noexcept { return m_items.size(); }
    qsizetype length() const noexcept { return m_items.size(); }
    bool isEmpty() const noexcept { return m_items.isEmpty(); }
    bool empty() const noexcept { return m_items.isEmpty(); }
    qsizetype capacity() const { return m_items.capacity(); }
    void reserve(qsizetype n) { m_items.reserve(n); }
    void squeeze() { m_items.squeeze(); }
    void clear() { m_items.clear(); }
    // The list's own storage, so that a later write cannot change another
    // copy's order (cheap: the elements stay shared).
    void detach() { m_items.detach(); }
    // True when both lists are the same storage: nothing in either changed
    // since one was copied from the other.
    bool isSharedWith(const SharedList& other) const { return m_items.isSharedWith(other.m_items); }

    const T& at(qsizetype i) const
    {
        Q_ASSERT(i >= 0 && i < size());
        return m_items.at(i).get();
    }
    const T& operator[](qsizetype i) const { return at(i); }
    QVL_SHARED_LIST_WRITES
    T& operator[](qsizetype i)
    {
        Q_ASSERT(i >= 0 && i < size());
        return m_items[i].mutableValue();
    }
    T value(qsizetype i, const T& fallback = T()) const { return i >= 0 && i < size() ? at(i) : fallback; }

    const T& front() const { return at(0); }
    const T& back() const { return at(size() - 1); }
    QVL_SHARED_LIST_WRITES T& front() { return (*this)[0]; }
    QVL_SHARED_LIST_WRITES T& back() { return (*this)[size() - 1]; }
    const T& first() const { return front(); }
    const T& last() const { return back(); }
    QVL_SHARED_LIST_WRITES T& first() { return front(); }
    QVL_SHARED_LIST_WRITES T& last() { return back(); }
    const T& constFirst() const { return front(); }
    const T& constLast() const { return back(); }

    QVL_SHARED_LIST_WRITES iterator begin() { return iterator(m_items.data()); }
    QVL_SHARED_LIST_WRITES iterator end() { return iterator(m_items.data() + m_items.size()); }
    const_iterator begin() const { return const_iterator(m_items.constData()); }
    const_iterator end() const { return const_iterator(m_items.constData() + m_items.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    const_iterator constBegin() const { return begin(); }
    const_iterator constEnd() const { return end(); }
    QVL_SHARED_LIST_WRITES reverse_iterator rbegin() { return reverse_iterator(end()); }
    QVL_SHARED_LIST_WRITES reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    const_reverse_iterator crbegin() const { return rbegin(); }
    const_reverse_iterator crend() const { return rend(); }

    void append(const T& value) { m_items.append(Element::make(value)); }
    void append(T&& value) { m_items.append(Element::make(std::move(value))); }
    void append(const SharedList& other) { m_items.append(other.m_items); }
    void append(const QList<T>& other)
    {
        for (const T& v : other)
            append(v);
    }
    void push_back(const T& value) { append(value); }
    void push_back(T&& value) { append(std::move(value)); }
    template <typename... Args>
    T& emplace_back(Args&&... args)
    {
        m_items.append(Element::make(std::forward<Args>(args)...));
        return m_items.last().mutableValue();
    }
    template <typename... Args>
    T& emplaceBack(Args&&... args)
    {
        return emplace_back(std::forward<Args>(args)...);
    }
    void prepend(const T& value) { m_items.prepend(Element::make(value)); }
    void prepend(T&& value) { m_items.prepend(Element::make(std::move(value))); }
    void push_front(const T& value) { prepend(value); }
    void insert(qsizetype i, const T& value) { m_items.insert(i, Element::make(value)); }
    void insert(qsizetype i, T&& value) { m_items.insert(i, Element::make(std::move(value))); }
    iterator insert(const_iterator before, const T& value)
    {
        const qsizetype i = before.m_e - m_items.constData();
        insert(i, value);
        return begin() + i;
    }
    void replace(qsizetype i, const T& value) { m_items[i] = Element::make(value); }
    void replace(qsizetype i, T&& value) { m_items[i] = Element::make(std::move(value)); }
    // The first element for which `pred` holds, made writable, or null. The
    // search reads only, so the one element found is all that gets copied.
    template <typename Predicate>
    T* firstWritable(Predicate pred)
    {
        for (qsizetype i = 0; i < size(); ++i) {
            if (pred(m_items.at(i).get()))
                return &m_items[i].mutableValue();
        }
        return nullptr;
    }
    // Runs `change` on every element for which `pred` holds; only those are
    // copied. Returns how many.
    template <typename Predicate, typename Change>
    qsizetype changeWhere(Predicate pred, Change change)
    {
        qsizetype changed = 0;
        for (qsizetype i = 0; i < size(); ++i) {
            if (pred(m_items.at(i).get())) {
                change(m_items[i].mutableValue());
                ++changed;
            }
        }
        return changed;
    }
    // Takes an element of `source` into this list sharing its node.
    void appendShared(const SharedList& source, qsizetype i) { m_items.append(source.m_items.at(i)); }

    SharedList& operator+=(const T& value)
    {
        append(value);
        return *this;
    }
    SharedList& operator+=(T&& value)
    {
        append(std::move(value));
        return *this;
    }
    SharedList& operator+=(const SharedList& other)
    {
        append(other);
        return *this;
    }
    SharedList& operator<<(const T& value)
    {
        append(value);
        return *this;
    }
    SharedList& operator<<(T&& value)
    {
        append(std::move(value));
        return *this;
    }
    friend SharedList operator+(SharedList a, const SharedList& b)
    {
        a.append(b);
        return a;
    }

    void removeAt(qsizetype i) { m_items.removeAt(i); }
    void remove(qsizetype i, qsizetype n = 1) { m_items.remove(i, n); }
    void removeFirst() { m_items.removeFirst(); }
    void removeLast() { m_items.removeLast(); }
    void pop_back() { m_items.removeLast(); }
    void pop_front() { m_items.removeFirst(); }
    T takeAt(qsizetype i)
    {
        T taken = std::move(m_items[i].mutableValue());
        m_items.removeAt(i);
        return taken;
    }
    T takeFirst() { return takeAt(0); }
    T takeLast() { return takeAt(size() - 1); }
    void move(qsizetype from, qsizetype to) { m_items.move(from, to); }
    void swapItemsAt(qsizetype i, qsizetype j) { m_items.swapItemsAt(i, j); }
    void swap(SharedList& other) noexcept { m_items.swap(other.m_items); }
    // Elements from the predicate's `true` leave; nothing left is copied.
    template <typename Predicate>
    qsizetype removeIf(Predicate pred)
    {
        return m_items.removeIf([&](const Element& e) { return pred(e.get()); });
    }
    qsizetype removeAll(const T& value)
    {
        return removeIf([&](const T& v) { return v == value; });
    }
    bool removeOne(const T& value)
    {
        const qsizetype i = indexOf(value);
        if (i < 0)
            return false;
        removeAt(i);
        return true;
    }
    iterator erase(const_iterator first, const_iterator last)
    {
        const qsizetype i = first.m_e - m_items.constData();
        const qsizetype n = last.m_e - first.m_e;
        m_items.remove(i, n);
        return begin() + i;
    }
    iterator erase(const_iterator position) { return erase(position, position + 1); }
    // Shrinks, or grows with default-made elements.
    void resize(qsizetype n)
    {
        if (n < size()) {
            m_items.resize(n);
            return;
        }
        m_items.reserve(n);
        while (m_items.size() < n)
            m_items.append(Element::make());
    }

    SharedList mid(qsizetype pos, qsizetype length = -1) const
    {
        SharedList out;
        out.m_items = m_items.mid(pos, length);
        return out;
    }
    qsizetype indexOf(const T& value, qsizetype from = 0) const
    {
        for (qsizetype i = std::max<qsizetype>(from, 0); i < size(); ++i)
            if (at(i) == value)
                return i;
        return -1;
    }
    bool contains(const T& value) const { return indexOf(value) >= 0; }

    friend bool operator==(const SharedList& a, const SharedList& b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            const Element& x = a.m_items.at(i);
            const Element& y = b.m_items.at(i);
            if (!x.sameNode(y) && !(x.get() == y.get()))
                return false;
        }
        return true;
    }

    // Against a plain list, element by element (spelled out so that neither
    // side has to convert, which would make the comparison ambiguous).
    friend bool operator==(const SharedList& a, const QList<T>& b)
    {
        if (a.size() != b.size())
            return false;
        for (qsizetype i = 0; i < a.size(); ++i) {
            if (!(a.at(i) == b.at(i)))
                return false;
        }
        return true;
    }

private:
    QList<Element> m_items;
};

template <typename T, typename Predicate>
qsizetype erase_if(SharedList<T>& list, Predicate pred)
{
    return list.removeIf(pred);
}

} // namespace qvl

// A node pointer moves like a plain pointer.
template <typename T>
class QTypeInfo<qvl::detail::SharedElement<T>> {
public:
    enum {
        isComplex = true,
        isRelocatable = true,
        isPointer = false,
        isIntegral = false,
    };
};
