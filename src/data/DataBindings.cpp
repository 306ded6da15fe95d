/*
 * Prepares one query and hangs both the grid and the navigator on one data source, so the two work
 * on the same data set.
 */
#include "DataBindings.h"

#include "TDBGrid.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TQuery.h"

void DataBindings::configureQuery1(TQuery &query)
{
    query.setObjectName(QStringLiteral("Query1"));
    query.setDatabaseName(QStringLiteral("haksa"));
    // Joined by a line break, the two lines form one statement.
    query.SQL().setLines({QStringLiteral("select * "), QStringLiteral("From student")});
}

void DataBindings::bind(TDataSource &dataSource, TQuery &query, TDBGrid &grid, TDBNavigator &navigator)
{
    dataSource.setObjectName(QStringLiteral("DataSource1"));
    dataSource.setDataSet(&query);
    grid.setDataSource(&dataSource);
    navigator.setDataSource(&dataSource);
}
