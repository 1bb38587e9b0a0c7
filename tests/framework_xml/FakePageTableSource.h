/*
 * A page table source for tests, filled through its public fields. Each parameter's names hold its
 * long and shorter forms separated by newlines, cut to the requested length by TQAbbreviate. The
 * control numbered one past the last parameter is the master bypass, with fixed names of its own.
 * Page lists are found by the exact (kind, page size) pair.
 */
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/effect/TQText.h"
#include "framework/xml/TQPageTableSource.h"

// Parameters given as name lists and step counts; lists keyed by (kind, page size).
class FakePageTableSource : public TQPageTableSource {
public:
    struct Parameter {
        std::string names;
        int32_t steps;
    };
    std::vector<Parameter> parameters;
    bool masterBypass = true;
    std::map<std::pair<int32_t, int32_t>, std::vector<int32_t>> lists;

    int32_t getNumParameters() override { return static_cast<int32_t>(parameters.size()); }
    bool hasMasterBypass() override { return masterBypass; }
    void getControlName(int32_t control, char* buffer, int32_t maxLength) override {
        const char* names = control == getNumParameters()
                                ? "Master Bypass\nMstr Byp\nMByp"
                                : parameters[static_cast<size_t>(control)].names.c_str();
        TQAbbreviate(buffer, names, '\n', maxLength);
    }
    int32_t getParameterSteps(int32_t index) override {
        // Any index outside the parameters, the master bypass included, reports 1 step.
        return index >= 0 && index < getNumParameters() ? parameters[static_cast<size_t>(index)].steps : 1;
    }
    // An unknown pair gives 0. With a null out only the count is returned, so callers can size
    // their array first; out must then hold that many entries.
    int32_t getPageTable(int32_t kind, int32_t pageSize, int32_t* out) override {
        const auto found = lists.find({kind, pageSize});
        if (found == lists.end()) return 0;
        if (out != nullptr)
            for (size_t i = 0; i < found->second.size(); ++i)
                out[i] = found->second[i];
        return static_cast<int32_t>(found->second.size());
    }
    TQVersion getVersion() override { return {2, 0, 7}; }
};
