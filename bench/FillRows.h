#pragma once

class ReportTable;
struct FillResult;

// The create+fill row of one engine: the program against the shell running
// the same two statements.
void addFillRows(ReportTable &table, const FillResult &fill);
