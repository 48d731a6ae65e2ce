#pragma once
// A station database from the fixtures, a connection to it, and the record classes registered by name.
#include "platform/datetime.h"
#include "platform/db.h"
#include "records/ucRegistroRecords.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class StationDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegistrarRecordsDoServico();
        db_ = std::make_unique<testsupport::PgTestDb>(
            std::vector<std::string>{"station_schema.sql", "station_data.sql"});
        con_ = std::make_unique<db::Connection>(testsupport::SettingsFor(*db_));
        con_->Open();
    }
    void TearDown() override {
        con_.reset();
        db_.reset();
    }
    void Exec(const std::string& sql) { db_->Exec(sql); }
    std::string Scalar(const std::string& sql) { return db_->Scalar(sql); }
    db::Connection& Con() { return *con_; }

    static TDateTime Momento(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
        return EncodeDateTime(y, m, d, h, n, s);
    }

private:
    // What the data access logs goes below a station root of the test's own.
    testsupport::TempStationRoot raiz_;
    std::unique_ptr<testsupport::PgTestDb> db_;
    std::unique_ptr<db::Connection> con_;
};
