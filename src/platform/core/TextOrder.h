#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QStringView>
#include <vector>

// The order a collator gives a list of texts, by their indexes, at the cost
// of comparing bytes: each text's key is made once instead of the collator
// working through both texts at every comparison of a sort. It answers
// exactly what collator.compare(texts[a], texts[b]) < 0 answers. The texts
// and the collator must outlive it; it only reads them, so the threads of
// one sort may share it.
class TTextOrder {
public:
    TTextOrder(const QCollator &collator, const std::vector<QStringView> &texts);
    bool operator()(int a, int b) const;

private:
    const QCollator &Collator;
    const std::vector<QStringView> &Texts;
    // Without a collation of its own (the C locale) a collator compares
    // plain ASCII texts by their characters, folded to lower case when case
    // does not count: those texts keep these bytes, one after another in
    // Folded.
    bool ByFolding = false;
    std::vector<char> Folded;
    std::vector<size_t> FoldedEnd;
    std::vector<bool> Plain;
    // With a collation of its own, the collator's sort keys.
    std::vector<QCollatorSortKey> Keys;
};
