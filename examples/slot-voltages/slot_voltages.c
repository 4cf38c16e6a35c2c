/*
 * slot_voltages: the boards of a crate and the monitored voltage of every
 * channel of one slot, read with mf4410lib.
 *
 *   CRATE_PASSWORD=... slot_voltages ADDRESS USER SLOT
 *
 * Logs in to the crate at ADDRESS (dotted IPv4) as USER with the password
 * from the environment (so that it shows in no process list), reads the crate
 * map, reads VMon of every channel of SLOT, prints both as tables and logs
 * out. Every call's status is checked; a failure is reported with the
 * library's text for it (Mf4410GetError) and ends the program with 1.
 */
#include <mf4410lib.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reports a failed call on the session and says whether it failed. */
static int failed(Mf4410Handle h, Mf4410Status status, const char *call)
{
	if (status == MF4410_OK)
		return 0;
	fprintf(stderr, "slot_voltages: %s failed with status %d: %s\n", call, (int)status, Mf4410GetError(h));
	return 1;
}

/* The slot number of a command-line argument, or -1. */
static long slot_argument(const char *text)
{
	char *end = NULL;
	errno = 0;
	const long slot = strtol(text, &end, 10);
	if (errno != 0 || end == text || *end != '\0' || slot < 0 || slot > 65535)
		return -1;
	return slot;
}

/* Prints the crate map: one line per slot, empty slots included. */
static void print_crate_map(uint16_t slots, const char *models, const char *descriptions, const uint16_t *serials,
                            const uint8_t *fw_minors, const uint8_t *fw_majors)
{
	printf("%-4s  %-8s  %-28s  %6s  %s\n", "slot", "model", "description", "serial", "firmware");
	for (uint16_t slot = 0; slot < slots; ++slot) {
		if (models[0] != '\0')
			printf("%4u  %-8s  %-28s  %6u  %u.%02u\n", (unsigned)slot, models, descriptions, (unsigned)serials[slot],
			       (unsigned)fw_majors[slot], (unsigned)fw_minors[slot]);
		else
			printf("%4u  (empty)\n", (unsigned)slot);
		/* The blocks hold the texts back to back, each with its NUL. */
		models += strlen(models) + 1;
		descriptions += strlen(descriptions) + 1;
	}
}

/* The channel count of the board in `slot` from the system composition, or -1. */
static long channel_count(Mf4410Handle h, uint16_t slot)
{
	uint8_t crates = 0;
	uint16_t *crate_words = NULL;
	uint32_t *board_words = NULL;
	if (failed(h, Mf4410GetSysComp(h, &crates, &crate_words, &board_words), "Mf4410GetSysComp"))
		return -1;
	long count = 0;
	/* The low byte of crate 0's word is its number of boards, one word each. */
	if (crates > 0 && slot < (crate_words[0] & 0xFFu))
		count = (long)(board_words[slot] & 0xFFFFu);
	free(crate_words);
	free(board_words);
	return count;
}

/* Reads VMon of the channels of `slot` and prints them; 0 when done. */
static int print_voltages(Mf4410Handle h, uint16_t slot)
{
	const long count = channel_count(h, slot);
	if (count < 0)
		return 1;
	if (count == 0) {
		printf("\nslot %u holds no channels\n", (unsigned)slot);
		return 0;
	}
	uint16_t *channels = malloc((size_t)count * sizeof *channels);
	float *volts = malloc((size_t)count * sizeof *volts);
	int status = 1;
	if (channels == NULL || volts == NULL) {
		fprintf(stderr, "slot_voltages: out of memory\n");
	} else {
		for (long i = 0; i < count; ++i)
			channels[i] = (uint16_t)i;
		if (!failed(h, Mf4410GetChParam(h, slot, "VMon", (uint16_t)count, channels, volts), "Mf4410GetChParam")) {
			printf("\nVMon of slot %u\n%-7s  %10s\n", (unsigned)slot, "channel", "VMon");
			for (long i = 0; i < count; ++i)
				printf("%7ld  %10.2f\n", i, (double)volts[i]);
			status = 0;
		}
	}
	free(channels);
	free(volts);
	return status;
}

int main(int argc, char **argv)
{
	if (argc != 4) {
		fprintf(stderr, "usage: CRATE_PASSWORD=... %s ADDRESS USER SLOT\n", argv[0]);
		return 2;
	}
	const char *password = getenv("CRATE_PASSWORD");
	const long slot = slot_argument(argv[3]);
	if (password == NULL) {
		fprintf(stderr, "slot_voltages: set the crate's password in CRATE_PASSWORD\n");
		return 2;
	}
	if (slot < 0) {
		fprintf(stderr, "slot_voltages: %s is no slot number\n", argv[3]);
		return 2;
	}

	const Mf4410Handle h = Mf4410Login("TCP/IP", argv[1], argv[2], password);
	if (h < 0) {
		fprintf(stderr, "slot_voltages: cannot log in to %s: %s\n", argv[1], Mf4410LogInOutErr());
		return 1;
	}

	int result = 1;
	uint16_t slots = 0;
	char *models = NULL, *descriptions = NULL;
	uint16_t *serials = NULL;
	uint8_t *fw_minors = NULL, *fw_majors = NULL;
	const Mf4410Status map = Mf4410GetCrateMap(h, &slots, &models, &descriptions, &serials, &fw_minors, &fw_majors);
	/* The lists are ours also when only the cache refresh that ends the call failed. */
	if (!failed(h, map, "Mf4410GetCrateMap")) {
		print_crate_map(slots, models, descriptions, serials, fw_minors, fw_majors);
		if (slot >= slots)
			fprintf(stderr, "slot_voltages: the crate has slots 0 to %d, not %ld\n", slots - 1, slot);
		else
			result = print_voltages(h, (uint16_t)slot);
	}
	free(models);
	free(descriptions);
	free(serials);
	free(fw_minors);
	free(fw_majors);

	if (Mf4410Logout(h) != MF4410_OK) {
		fprintf(stderr, "slot_voltages: logout failed: %s\n", Mf4410LogInOutErr());
		result = 1;
	}
	return result;
}
