/*
 * crate_by_name: a crate registered under a system name with tolmbridge, its
 * boards with their channel counts, and the monitored voltage and current of
 * every channel of one slot.
 *
 *   CRATE_PASSWORD=... crate_by_name ADDRESS USER SLOT
 *
 * Registers the crate at ADDRESS (dotted IPv4) under the name "lab crate",
 * logging in as USER with the password from the environment (so that it
 * shows in no process list); from then on every call names the system, not a
 * session. Prints the crate map and the slot's VMon and IMon as tables, then
 * releases the system. A failed call is reported with its result and the
 * system's text for it (TOLMHVGetError) and ends the program with 1.
 */
#include <tolmbridge.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kSystem[] = "lab crate";

/* Reports a failed call on the system and says whether it failed. */
static int failed(TolmHvResult result, const char *call)
{
	if (result == TOLMHV_OK)
		return 0;
	fprintf(stderr, "crate_by_name: %s failed with result %d: %s\n", call, (int)result, TOLMHVGetError(kSystem));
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

/* The crate map of the system, as the library hands it over. */
struct CrateMap {
	uint16_t slots;
	uint16_t *channels;
	char *models;
	char *descriptions;
	uint16_t *serials;
	uint8_t *fw_minors;
	uint8_t *fw_majors;
};

static void free_crate_map(struct CrateMap *map)
{
	free(map->channels);
	free(map->models);
	free(map->descriptions);
	free(map->serials);
	free(map->fw_minors);
	free(map->fw_majors);
}

/* Prints one line per slot, empty slots included. */
static void print_crate_map(const struct CrateMap *map)
{
	const char *model = map->models;
	const char *description = map->descriptions;
	printf("%-4s  %-8s  %-28s  %8s  %6s  %s\n", "slot", "model", "description", "channels", "serial", "firmware");
	for (uint16_t slot = 0; slot < map->slots; ++slot) {
		if (model[0] != '\0')
			printf("%4u  %-8s  %-28s  %8u  %6u  %u.%02u\n", (unsigned)slot, model, description,
			       (unsigned)map->channels[slot], (unsigned)map->serials[slot], (unsigned)map->fw_majors[slot],
			       (unsigned)map->fw_minors[slot]);
		else
			printf("%4u  (empty)\n", (unsigned)slot);
		/* The blocks hold the texts back to back, each with its NUL. */
		model += strlen(model) + 1;
		description += strlen(description) + 1;
	}
}

/* Reads VMon and IMon of the `count` channels of `slot` and prints them; 0 when done. */
static int print_channels(uint16_t slot, uint16_t count)
{
	if (count == 0) {
		printf("\nslot %u holds no channels\n", (unsigned)slot);
		return 0;
	}
	uint16_t *channels = malloc(count * sizeof *channels);
	float *volts = malloc(count * sizeof *volts);
	float *amperes = malloc(count * sizeof *amperes);
	int status = 1;
	if (channels == NULL || volts == NULL || amperes == NULL) {
		fprintf(stderr, "crate_by_name: out of memory\n");
	} else {
		for (uint16_t i = 0; i < count; ++i)
			channels[i] = i;
		if (!failed(TOLMHVGetChParam(kSystem, slot, "VMon", count, channels, volts), "TOLMHVGetChParam VMon") &&
		    !failed(TOLMHVGetChParam(kSystem, slot, "IMon", count, channels, amperes), "TOLMHVGetChParam IMon")) {
			printf("\nslot %u\n%-7s  %10s  %10s\n", (unsigned)slot, "channel", "VMon", "IMon");
			for (uint16_t i = 0; i < count; ++i)
				printf("%7u  %10.2f  %10.2f\n", (unsigned)i, (double)volts[i], (double)amperes[i]);
			status = 0;
		}
	}
	free(channels);
	free(volts);
	free(amperes);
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
		fprintf(stderr, "crate_by_name: set the crate's password in CRATE_PASSWORD\n");
		return 2;
	}
	if (slot < 0) {
		fprintf(stderr, "crate_by_name: %s is no slot number\n", argv[3]);
		return 2;
	}

	/* Link type 0: TCP/IP, the address as text. */
	if (failed(TOLMHVInitSystem(kSystem, 0, argv[1], argv[2], password), "TOLMHVInitSystem"))
		return 1;

	int result = 1;
	struct CrateMap map = {0};
	if (!failed(TOLMHVGetCrateMap(kSystem, &map.slots, &map.channels, &map.models, &map.descriptions, &map.serials,
	                              &map.fw_minors, &map.fw_majors),
	            "TOLMHVGetCrateMap")) {
		print_crate_map(&map);
		if (slot >= map.slots)
			fprintf(stderr, "crate_by_name: the crate has slots 0 to %d, not %ld\n", map.slots - 1, slot);
		else
			result = print_channels((uint16_t)slot, map.channels[slot]);
		free_crate_map(&map);
	}

	if (failed(TOLMHVDeinitSystem(kSystem), "TOLMHVDeinitSystem"))
		result = 1;
	return result;
}
