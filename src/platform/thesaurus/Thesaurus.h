#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class MyThes;

// Synonyms from a MyThes thesaurus: the .idx and .dat pair that the
// desktop's spelling packages install (mythes-en-us and the like).
class TThesaurus {
public:
    struct Meaning {
        QString Definition;  // the part of speech or sense, as the file gives it
        QStringList Synonyms;
    };

    TThesaurus(const QString &indexPath, const QString &dataPath);
    ~TThesaurus();
    TThesaurus(const TThesaurus &) = delete;
    TThesaurus &operator=(const TThesaurus &) = delete;

    // False when the files could not be read: the command is then unavailable.
    bool Available() const;
    // The meanings of word, looked up as it stands and then in lower case;
    // empty when the thesaurus does not know it.
    QList<Meaning> LookUp(const QString &word) const;

    // The index file of the first English thesaurus installed on the system,
    // empty when there is none. The data file has the same name ending ".dat".
    static QString FindInstalled();

private:
    QList<Meaning> LookUpExactly(const QString &word) const;

    std::unique_ptr<MyThes> Library;
    QString Encoding;
};
