#pragma once
// Filter expressions over the rows of an in-memory dataset, in the old client dataset's syntax:
//   comparisons  = <> < > <= >=        CODIGO >= 10, NOME = 'Ana', NOME = 'An*' (a trailing * compares the start)
//   logic        AND OR NOT, parentheses
//   nulls        IS NULL, IS NOT NULL   (any other comparison with a null is false)
//   patterns     LIKE 'A%_' and NOT LIKE; IN ('A', 'B') and NOT IN
//   arithmetic   + - * / (+ joins texts)
//   functions    UPPER LOWER TRIM TRIMLEFT TRIMRIGHT SUBSTRING(s, from[, count]) YEAR MONTH DAY HOUR MINUTE
//                SECOND DATE TIME GETDATE
// Texts are quoted with ' ('' for a quote); field names may be written in brackets ([NOME DO CAMPO]).
// A text compared with a date field is read with the process's date format. Texts compare with case.
// Malformed expressions and unknown fields raise EDatabaseError when the filter is made.
#include <memory>
#include <string>

class TClientDataSet;

class TDataSetFilter {
public:
    // The field names are resolved against the dataset's fields.
    TDataSetFilter(const std::string& expression, const TClientDataSet& dataset);
    ~TDataSetFilter();
    TDataSetFilter(TDataSetFilter&&) noexcept;
    TDataSetFilter& operator=(TDataSetFilter&&) noexcept;

    // Whether the dataset's current row passes.
    bool Matches() const;

    struct Node;

private:
    const TClientDataSet* dataset_;
    std::unique_ptr<Node> root_;
};
