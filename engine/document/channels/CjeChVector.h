// The vector under a channel's value stores: std::vector's interface and its room rules,
// over a block that grows by moving its pages once it is large. A recording of millions of
// items then grows its stores without copying them, and so keeps its pace however long it
// already is.
//
// The room (capacity) follows std::vector's rules step for step, because the stores write it
// into the document: a document saved after the same work holds the same bytes.
#pragma once

#include "platform/system/LargeMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

template <class T>
class CjeChVector {
    static_assert(std::is_trivially_copyable_v<T>, "the block moves its elements as bytes");

public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using pointer = T*;
    using const_pointer = const T*;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;
    using const_reverse_iterator = std::reverse_iterator<const_iterator>;

    CjeChVector() noexcept = default;
    explicit CjeChVector(size_type n) { assign(n, T()); }
    CjeChVector(size_type n, const T& value) { assign(n, value); }
    CjeChVector(std::initializer_list<T> values) { assign(values.begin(), values.end()); }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    CjeChVector(It first, It last) {
        assign(first, last);
    }
    CjeChVector(const CjeChVector& other) { assign(other.begin(), other.end()); }
    CjeChVector(CjeChVector&& other) noexcept { swap(other); }
    ~CjeChVector() { FreeGrowableBlock(m_data, m_capacity * sizeof(T)); }

    CjeChVector& operator=(const CjeChVector& other) {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    CjeChVector& operator=(CjeChVector&& other) noexcept {
        CjeChVector taken(std::move(other));
        swap(taken);
        return *this;
    }
    CjeChVector& operator=(std::initializer_list<T> values) {
        assign(values.begin(), values.end());
        return *this;
    }

    size_type size() const noexcept { return m_size; }
    size_type capacity() const noexcept { return m_capacity; }
    bool empty() const noexcept { return m_size == 0; }
    static constexpr size_type max_size() noexcept { return PTRDIFF_MAX / sizeof(T); }

    T* data() noexcept { return m_data; }
    const T* data() const noexcept { return m_data; }
    iterator begin() noexcept { return m_data; }
    iterator end() noexcept { return m_data + m_size; }
    const_iterator begin() const noexcept { return m_data; }
    const_iterator end() const noexcept { return m_data + m_size; }
    const_iterator cbegin() const noexcept { return m_data; }
    const_iterator cend() const noexcept { return m_data + m_size; }
    reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
    reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

    T& operator[](size_type i) noexcept { return m_data[i]; }
    const T& operator[](size_type i) const noexcept { return m_data[i]; }
    T& at(size_type i) {
        if (i >= m_size)
            throw std::out_of_range("CjeChVector::at");
        return m_data[i];
    }
    const T& at(size_type i) const {
        if (i >= m_size)
            throw std::out_of_range("CjeChVector::at");
        return m_data[i];
    }
    T& front() noexcept { return m_data[0]; }
    const T& front() const noexcept { return m_data[0]; }
    T& back() noexcept { return m_data[m_size - 1]; }
    const T& back() const noexcept { return m_data[m_size - 1]; }

    // Exactly the room asked for, as std::vector gives it.
    void reserve(size_type n) {
        if (n > max_size())
            throw std::length_error("CjeChVector::reserve");
        if (n > m_capacity)
            SetRoom(n);
    }
    void shrink_to_fit() {
        if (m_capacity > m_size)
            SetRoom(m_size);
    }
    void clear() noexcept { m_size = 0; }

    void resize(size_type n) { resize(n, T()); }
    void resize(size_type n, const T& value) {
        if (n > m_size) {
            const T copy = value; // the value may live in this vector
            if (n > m_capacity)
                SetRoom(GrownRoom(n - m_size));
            std::fill(m_data + m_size, m_data + n, copy);
        }
        m_size = n;
    }
    void push_back(const T& value) {
        if (m_size == m_capacity) {
            const T copy = value;
            SetRoom(GrownRoom(1));
            m_data[m_size++] = copy;
            return;
        }
        m_data[m_size++] = value;
    }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        push_back(T(std::forward<Args>(args)...));
        return back();
    }
    void pop_back() noexcept { --m_size; }
    // n more elements whose contents are left as the memory holds them, for a reader that
    // writes every one of them at once: a file's values go straight into the store instead
    // of into memory filled first with values they replace. Grows as resize does. The
    // first of them.
    T* GrowForOverwrite(size_type n) {
        if (n > m_capacity - m_size)
            SetRoom(GrownRoom(n));
        T* const first = m_data + m_size;
        m_size += n;
        return first;
    }

    void assign(size_type n, const T& value) {
        const T copy = value;
        if (n > m_capacity) {
            CjeChVector fresh;
            fresh.SetRoom(n);
            swap(fresh);
        }
        std::fill(m_data, m_data + n, copy);
        m_size = n;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void assign(It first, It last) {
        if constexpr (std::is_base_of_v<std::forward_iterator_tag,
                                        typename std::iterator_traits<It>::iterator_category>) {
            const auto n = static_cast<size_type>(std::distance(first, last));
            if (n > m_capacity) {
                CjeChVector fresh;
                fresh.SetRoom(n);
                std::copy(first, last, fresh.m_data);
                fresh.m_size = n;
                swap(fresh);
                return;
            }
            std::copy(first, last, m_data);
            m_size = n;
        } else {
            clear();
            for (; first != last; ++first)
                push_back(*first);
        }
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    iterator insert(const_iterator pos, const T& value) { return insert(pos, size_type{1}, value); }
    iterator insert(const_iterator pos, size_type n, const T& value) {
        const size_type at = static_cast<size_type>(pos - m_data);
        if (n == 0)
            return m_data + at;
        const T copy = value;
        MakeGap(at, n);
        std::fill(m_data + at, m_data + at + n, copy);
        return m_data + at;
    }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    iterator insert(const_iterator pos, It first, It last) {
        const size_type at = static_cast<size_type>(pos - m_data);
        // Taken first: the range may lie in this vector, which the gap moves.
        const CjeChVector values(first, last);
        if (!values.empty()) {
            MakeGap(at, values.size());
            std::copy(values.begin(), values.end(), m_data + at);
        }
        return m_data + at;
    }
    iterator insert(const_iterator pos, std::initializer_list<T> values) {
        return insert(pos, values.begin(), values.end());
    }

    iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        T* const from = m_data + (first - m_data);
        const size_type n = static_cast<size_type>(last - first);
        if (n > 0) {
            std::memmove(static_cast<void*>(from), static_cast<const void*>(from + n),
                         static_cast<size_type>(end() - (from + n)) * sizeof(T));
            m_size -= n;
        }
        return from;
    }

    void swap(CjeChVector& other) noexcept {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }
    friend void swap(CjeChVector& a, CjeChVector& b) noexcept { a.swap(b); }

    friend bool operator==(const CjeChVector& a, const CjeChVector& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator!=(const CjeChVector& a, const CjeChVector& b) { return !(a == b); }
    friend bool operator==(const CjeChVector& a, const std::vector<T>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    // The room std::vector grows to for `more` elements beyond the size: the size doubled,
    // or as much as is needed when that is more.
    size_type GrownRoom(size_type more) const {
        if (max_size() - m_size < more)
            throw std::length_error("CjeChVector: too many elements");
        const size_type grown = m_size + std::max(m_size, more);
        return grown < m_size || grown > max_size() ? max_size() : grown;
    }
    void SetRoom(size_type n) {
        m_data = static_cast<T*>(
            ResizeGrowableBlock(m_data, m_capacity * sizeof(T), n * sizeof(T), m_size * sizeof(T)));
        m_capacity = n;
        m_size = std::min(m_size, n);
    }
    // Room for n elements at `at`, the ones after moved up; the gap's contents are left.
    void MakeGap(size_type at, size_type n) {
        if (m_capacity - m_size < n)
            SetRoom(GrownRoom(n));
        std::memmove(static_cast<void*>(m_data + at + n), static_cast<const void*>(m_data + at),
                     (m_size - at) * sizeof(T));
        m_size += n;
    }

    T* m_data = nullptr;
    size_type m_size = 0;
    size_type m_capacity = 0;
};
