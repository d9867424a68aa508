// Without a PostgreSQL cluster around (pg_virtualenv sets PGHOST), the PostgreSQL cases are left out
// of the run and of the list CTest discovers; the accounts_postgres test runs them under pg_virtualenv.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("PGHOST") && ::testing::GTEST_FLAG(filter) == "*")
        ::testing::GTEST_FLAG(filter) = "-*Postgres*";
    return RUN_ALL_TESTS();
}
