// The residency check: which copies in the memory control block chain count
// as this program, and what a second start does to them.
#include "tests/resident_fixture.h"
#include <cstring>

using namespace res;

namespace {

struct check : resident_pc {
    char shipped[CONFIG_SIZE];
    void SetUp() override {
        resident_pc::SetUp();
        copy_bytes(config_record, shipped, CONFIG_SIZE);
    }
    void TearDown() override {
        copy_bytes(shipped, config_record, CONFIG_SIZE);
        resident_pc::TearDown();
    }
    uint16_t copy_ds(uint16_t psp) { return (uint16_t)(psp + data_seg() - psp_seg()); }
    std::string copy_bytes_of(uint16_t psp) {
        std::string s(CONFIG_SIZE, 0);
        far_read(copy_ds(psp), data_offset(config_record), &s[0], CONFIG_SIZE);
        return s + (char)sim_copy_suspended(psp);
    }
    // A copy loaded after ours: carved from the free block at the end.
    uint16_t copy_after_ours(const char *record) {
        auto chain = sim_mcb_chain();
        uint16_t z = chain.back().seg, paras = chain.back().paras, size = 0x1900;
        poke_byte(z, 0, 'M');
        poke_word(z, 1, (uint16_t)(z + 1));
        poke_word(z, 3, size);
        uint16_t psp = (uint16_t)(z + 1);
        poke_word(psp, 0, 0x20CD);
        far_write(copy_ds(psp), data_offset(config_record), record, CONFIG_SIZE);
        uint16_t rest = (uint16_t)(z + 1 + size);
        poke_byte(rest, 0, 'Z');
        poke_word(rest, 1, 0);
        poke_word(rest, 3, (uint16_t)(paras - size - 1));
        return psp;
    }
};

TEST_F(check, no_other_copy) {
    EXPECT_EQ(find_resident(config_record), 0);
    EXPECT_EQ(data_delta, data_seg() - psp_seg());
    EXPECT_EQ(first_mcb, sim_mcb_chain()[0].seg);
}

TEST_F(check, same_copy_active_or_suspended) {
    uint16_t active = sim_add_copy(config_record, 0);
    std::string before = copy_bytes_of(active);
    EXPECT_EQ(find_resident(config_record), 1);
    EXPECT_EQ(copy_bytes_of(active), before) << "an active copy is left alone";

    boot_with(root);
    uint16_t asleep = sim_add_copy(config_record, 1);
    EXPECT_EQ(find_resident(config_record), 2);
    EXPECT_EQ(sim_copy_suspended(asleep), 0) << "its hot key works again";
    EXPECT_EQ(find_resident(config_record), 1);
}

// Marks, colours and the hot key are all part of the signature.
TEST_F(check, a_copy_with_other_settings_is_another_program) {
    for (int i = 0; i < CONFIG_SIZE - 1; i++) {
        boot_with(root);
        char other[CONFIG_SIZE];
        copy_bytes(config_record, other, CONFIG_SIZE);
        other[i] ^= 0x20;
        uint16_t psp = sim_add_copy(other, 1);
        EXPECT_EQ(find_resident(config_record), 0) << "byte " << i;
        EXPECT_EQ(sim_copy_suspended(psp), 1) << "byte " << i;
    }
    // Other programs' blocks before a matching copy are passed over.
    boot_with(root);
    uint16_t same = sim_add_copy(config_record, 1);
    char other[CONFIG_SIZE] = "another program";
    sim_add_copy(other, 1);
    EXPECT_EQ(find_resident(config_record), 2);
    EXPECT_EQ(sim_copy_suspended(same), 0);
}

TEST_F(check, a_zero_setting_ends_the_signature) {
    config_record[19] = 0;                  // shift keys alone
    config_record[20] = 0x0C;
    char other[CONFIG_SIZE];
    copy_bytes(config_record, other, CONFIG_SIZE);
    other[20] = 0x03;
    sim_add_copy(other, 0);
    EXPECT_EQ(find_resident(config_record), 1);
}

// The walk goes past our own blocks: a copy loaded after ours in the chain
// (loaded high, or into a hole) is found like one before them.
TEST_F(check, copies_after_our_own_block_are_found) {
    uint16_t psp = copy_after_ours(config_record);
    ASSERT_EQ(sim_mcb_chain().size(), 5u);
    ASSERT_EQ(sim_mcb_chain()[3].owner, psp);
    EXPECT_EQ(find_resident(config_record), 1);
}

// A copy in upper memory (LH): found, re-enabled when asleep, and the
// upper memory's link into the chain is left as it was.
TEST_F(check, a_copy_loaded_high_is_found) {
    for (uint16_t asleep : {0, 1}) {
        SCOPED_TRACE(asleep);
        SetUp();
        uint16_t psp = sim_add_copy_high(config_record, asleep);
        ASSERT_GE(psp, 0xC000);
        auto chain = sim_mcb_chain();
        ASSERT_EQ(chain.back().kind, 'Z');
        ASSERT_LT(chain.back().seg, 0xA000) << "not linked: the chain ends in conventional memory";
        EXPECT_EQ(find_resident(config_record), 1 + asleep);
        EXPECT_EQ(sim_copy_suspended(psp), 0);
        EXPECT_FALSE(sim_umbs_linked());
        EXPECT_EQ(sim_mcb_chain().size(), chain.size());
    }
}

TEST_F(check, a_damaged_chain_ends_the_search) {
    sim_add_copy(config_record, 0);
    auto chain = sim_mcb_chain();
    poke_byte(chain[1].seg, 0, 'X');        // the copy's environment block
    EXPECT_EQ(find_resident(config_record), 0);
    // A size that leads back to the same block or below must not loop.
    boot_with(root);
    poke_word(sim_mcb_chain()[0].seg, 3, 0xFFFF);
    EXPECT_EQ(find_resident(config_record), 0);
    boot_with(root);
    uint16_t first = sim_mcb_chain()[0].seg;
    poke_word(first, 3, (uint16_t)(0x10000 - first - 1 + 0x10));   // wraps to 0010h
    poke_byte(0x10, 0, 'M');
    poke_word(0x10, 1, 0);
    poke_word(0x10, 3, (uint16_t)(first - 0x10 - 1));              // ... and back to the first
    EXPECT_EQ(find_resident(config_record), 0);
}

// A second start with a copy resident prints the banner and installs nothing.
TEST_F(check, second_start_installs_nothing) {
    uint16_t asleep = sim_add_copy(config_record, 1);
    auto chain = sim_mcb_chain();
    far_ptr vecs[HOOK_COUNT];
    for (int i = 0; i < HOOK_COUNT; i++) vecs[i] = sim_vector(HOOKED[i]);
    EXPECT_EQ(sim_run(startup_sequence), sim_end::exited);
    EXPECT_EQ(sim_console,
              "PopHelp -- memory-resident help viewer\r\n  Start --  (Ctrl) BS\r\n  Exit -- ESC"
              "\r\n  The resident copy was asleep: it takes the hot key again");
    EXPECT_EQ(sim_copy_suspended(asleep), 0);
    for (int i = 0; i < HOOK_COUNT; i++) EXPECT_TRUE(same_far(sim_vector(HOOKED[i]), vecs[i])) << i;
    auto after = sim_mcb_chain();
    ASSERT_EQ(after.size(), chain.size());
    for (size_t i = 0; i < chain.size(); i++) {
        EXPECT_EQ(after[i].owner, chain[i].owner) << i;
        EXPECT_EQ(after[i].paras, chain[i].paras) << i;
    }
}

}  // namespace
