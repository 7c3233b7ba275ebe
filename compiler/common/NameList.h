#pragma once

#include <QByteArray>
#include <vector>

// Names with a done mark, in the order they were added: the declared data labels, and the
// files that the data filters wrote during a compile.
class NameList
{
public:
    void add(const QByteArray &name) { m_nodes.push_back({name, false}); }
    void addNamed(const QByteArray &name)
    {
        if (!name.isEmpty())
            add(name);
    }
    void clear() { m_nodes.clear(); }
    bool contains(const QByteArray &name) const;
    // True when the first node of the name was marked before; marks it otherwise. A name
    // that is not listed gives false.
    bool markDone(const QByteArray &name);
    // Deletes the file of every name; true when each deletion succeeded.
    bool deleteFiles() const;
    int count() const { return int(m_nodes.size()); }
    const QByteArray &name(int index) const { return m_nodes[size_t(index)].name; }

private:
    struct Node
    {
        QByteArray name;
        bool done;
    };
    std::vector<Node> m_nodes;
};
