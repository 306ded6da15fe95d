#pragma once

class TDataSource;
class TDBGrid;
class TDBNavigator;
class TQuery;

// The window's data settings: what Query1 holds when the window is made, and
// how DataSource1 links it to the grid and the navigator.
class DataBindings
{
public:
    // Alias "haksa" and the start-up statement over the students table; not opened yet.
    static void configureQuery1(TQuery &query);

    static void bind(TDataSource &dataSource, TQuery &query, TDBGrid &grid, TDBNavigator &navigator);
};
