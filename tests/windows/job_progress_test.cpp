// Whether a job the Windows spooler prints is on its way, cannot move, or
// has not yet said, from the spooler's words for the job and its printer.

#include "platform/windows/job_progress.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using platform::windows::JobLook;
using platform::windows::JobProgress;

// One row of the table: the spooler's look at the job, whether that look is the last one before a
// verdict is due, and the verdict Judge must give for them.
struct ProgressCase {
    const char* name;
    JobLook look;
    bool lastLook;
    JobProgress expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints only the row's name for a
// failing parameter, not the struct's raw bytes.
void PrintTo(const ProgressCase& progress, std::ostream* out) {
    *out << progress.name;
}

// The job as the spooler has it once resumed: first in line, nothing printed.
JobLook Waiting(DWORD jobStatus = 0, DWORD printerStatus = 0, DWORD position = 1) {
    // Fields not set here keep JobLook's own defaults. found is set here; the first case passes a
    // bare JobLook{} instead and expects Moving.
    JobLook look;
    look.found = true;
    look.jobStatus = jobStatus;
    look.printerStatus = printerStatus;
    look.position = position;
    return look;
}

// Takes the look by value and returns the changed copy, so the helpers nest, as in
// WithPagesPrinted(Waiting(JOB_STATUS_PRINTING), 1).
JobLook WithAttributes(JobLook look, DWORD attributes) {
    look.printerAttributes = attributes;
    return look;
}

JobLook WithPagesPrinted(JobLook look, DWORD pages) {
    look.pagesPrinted = pages;
    return look;
}

// Each instantiated row runs TellsMovingFromStuck once, with the row as GetParam().
class JudgeTest : public testing::TestWithParam<ProgressCase> {};

TEST_P(JudgeTest, TellsMovingFromStuck) {
    const ProgressCase& progress = GetParam();
    EXPECT_EQ(platform::windows::Judge(progress.look, progress.lastLook), progress.expected);
}

// Short names keep each case on a line or two.
constexpr auto Moving = JobProgress::Moving;
constexpr auto Stuck = JobProgress::Stuck;
constexpr auto Undecided = JobProgress::Undecided;

// The same look can end differently by lastLook: Waiting() is Undecided with false but Stuck with
// true, and Waiting(JOB_STATUS_PRINTING) goes from Undecided to Moving. The last lambda names each
// test after its row, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Looks, JudgeTest,
    testing::Values(
        ProgressCase{"gone_to_the_printer", JobLook{}, false, Moving},
        ProgressCase{"printed", Waiting(JOB_STATUS_PRINTED), false, Moving},
        ProgressCase{"first_page_out", WithPagesPrinted(Waiting(JOB_STATUS_PRINTING), 1), false,
                     Moving},
        ProgressCase{"behind_jobs_a_printer_prints", Waiting(0, PRINTER_STATUS_PRINTING, 3), false,
                     Moving},
        ProgressCase{"job_in_error", Waiting(JOB_STATUS_ERROR | JOB_STATUS_PRINTING), false, Stuck},
        ProgressCase{"job_offline", Waiting(JOB_STATUS_OFFLINE), false, Stuck},
        ProgressCase{"job_out_of_paper", Waiting(JOB_STATUS_PAPEROUT), false, Stuck},
        ProgressCase{"job_waits_for_the_user", Waiting(JOB_STATUS_USER_INTERVENTION), false, Stuck},
        ProgressCase{"job_blocked", Waiting(JOB_STATUS_BLOCKED_DEVQ), false, Stuck},
        ProgressCase{"job_paused_by_the_user", Waiting(JOB_STATUS_PAUSED), false, Stuck},
        ProgressCase{"printer_offline", Waiting(JOB_STATUS_PRINTING, PRINTER_STATUS_OFFLINE), false,
                     Stuck},
        ProgressCase{"printer_in_error", Waiting(0, PRINTER_STATUS_ERROR), false, Stuck},
        ProgressCase{"printer_out_of_paper", Waiting(0, PRINTER_STATUS_PAPER_OUT), false, Stuck},
        ProgressCase{"printer_waits_for_the_user", Waiting(0, PRINTER_STATUS_USER_INTERVENTION),
                     false, Stuck},
        ProgressCase{"port_cannot_reach_the_printer",
                     Waiting(JOB_STATUS_PRINTING, PRINTER_STATUS_NOT_AVAILABLE), false, Stuck},
        ProgressCase{"printer_set_to_work_offline",
                     WithAttributes(Waiting(), PRINTER_ATTRIBUTE_WORK_OFFLINE), false, Stuck},
        ProgressCase{"behind_a_job_in_error_on_its_printer",
                     Waiting(0, PRINTER_STATUS_ERROR | PRINTER_STATUS_PRINTING, 2), false, Stuck},
        ProgressCase{"being_sent_so_far", Waiting(JOB_STATUS_PRINTING), false, Undecided},
        ProgressCase{"being_sent_to_a_slow_printer_at_the_end", Waiting(JOB_STATUS_PRINTING), true,
                     Moving},
        ProgressCase{"waking_printer_at_the_end",
                     Waiting(JOB_STATUS_PRINTING, PRINTER_STATUS_WARMING_UP), true, Moving},
        ProgressCase{"not_begun_so_far", Waiting(), false, Undecided},
        ProgressCase{"never_begun_by_the_end", Waiting(), true, Stuck},
        ProgressCase{"behind_jobs_at_the_end", Waiting(0, 0, 2), true, Moving}),
    [](const testing::TestParamInfo<ProgressCase>& info) { return std::string(info.param.name); });

} // namespace
