"""The simulated video site: answers the site's, the feed service's and the maker's requests from a scenario."""
